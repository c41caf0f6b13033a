// ZelDocument::Load on any bytes (the GFI import is tried first, then the Zel format). An album
// read whole is saved, loaded and saved again: the second save must give the same bytes, so a
// file this program writes is always one it reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "album/zel_document.h"
#include "fuzz/album_fuzz.h"
#include "fuzz/fuzz_file.h"
#include "platform/host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::fuzz::FuzzFile files('A', "album");
  const std::string path = files.Put("album.zel", data, size);

  zel::fuzz::FuzzAlbum document;
  if (document.Load(path) != zel::AlbumResult::kDone) return 0;

  document.NewOperation();
  const std::string copy = files.Path("copy.zel");
  if (document.Save(copy) != zel::AlbumResult::kDone) std::abort();
  const auto first = zel::platform::ReadWholeFile(copy, 1u << 24);

  zel::fuzz::FuzzAlbum again;
  if (again.Load(copy) != zel::AlbumResult::kDone) std::abort();
  again.NewOperation();
  if (again.Save() != zel::AlbumResult::kDone) std::abort();
  const auto second = zel::platform::ReadWholeFile(copy, 1u << 24);
  if (!first || first != second) std::abort();
  return 0;
}
