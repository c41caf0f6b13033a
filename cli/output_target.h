// Checks of the names a user types for a command to write, made before anything is read or
// written: what such a name may replace, and that it is the name the user meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel::cli {

// A usage error, after saying so, when `path` (typed as `what`, e.g. "--out SMALL2") names a
// file or folder that is on disk only in other letter case: lookups ignore letter case, but on
// this system that is another name, and writing would change what the user did not name.
std::optional<int> RefuseOtherCase(std::string_view what, std::string_view path);

// Where a command writes the album its argument names, or why it may not.
struct AlbumTarget {
  std::string path;         // the program path to save to, as the disk spells it
  std::optional<int> exit;  // set, after telling why, when nothing may be written there
};
// An album may be written under a name ending in .zel, spelled as it is on disk, where nothing is
// yet or, with `replace`, over a Zel album; never over a folder or any other file.
AlbumTarget CheckAlbumTarget(std::string_view argument, bool replace);

}  // namespace zel::cli
