// ReadZelTitle on any bytes, with every combination of the two questions; the title never
// exceeds its capacity and a cover found fits a path buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "album/title_reader.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::fuzz::FuzzFile files('T', "title");
  const std::string path = files.Put("album.zel", data, size);

  std::string cover;
  std::string title;
  // Whatever the result, the title is cut to its capacity and a cover found is one path.
  static_cast<void>(zel::ReadZelTitle(path, &cover, &title, 260));
  if (title.size() > 259) std::abort();
  static_cast<void>(zel::ReadZelTitle(path, nullptr, &title, 3));
  if (title.size() > 2) std::abort();
  cover.clear();
  if (zel::ReadZelTitle(path, &cover, nullptr, 0) == zel::AlbumResult::kDone &&
      cover.size() > 259) {
    std::abort();
  }
  return 0;
}
