// How the program tells an album from a picture by its path.
#pragma once

#include <string_view>

#include "platform/program_path.h"

namespace zel {

// Whether `path` names a Zel album: its extension is "zel", in any letter case.
inline bool IsAlbumPath(std::string_view path) {
  return platform::EqualIgnoringAsciiCase(platform::PathExtension(path), "zel");
}

}  // namespace zel
