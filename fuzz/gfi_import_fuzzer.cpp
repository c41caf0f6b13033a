// The GFI readers on any bytes: the import into a document (then the Zel reader, as Load does),
// and the cover reader, which must find the picture that the import made the cover.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "album/gfi_file.h"
#include "album/zel_document.h"
#include "fuzz/album_fuzz.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::fuzz::FuzzFile files('G', "gfi");
  const std::string path = files.Put("index.gfi", data, size);

  zel::fuzz::FuzzAlbum document;
  const int imported = zel::ImportGfiFile(document, path);
  std::string cover;
  // Whether damaged bytes are read is of no interest here; a crash is.
  static_cast<void>(zel::ReadGfiCoverPath(path, cover));
  if (imported == 0) static_cast<void>(document.Load(path));
  return 0;
}
