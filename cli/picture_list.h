// The pictures a command line names: picture files, and folders that stand for the pictures they
// hold, as `new`, `add` and `resize` take them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace zel {
class ZelPictureDocument;
}

namespace zel::cli {

struct PictureList {
  // Full program paths, spelled as the file system stores them, in the order given; a folder's
  // pictures in name order.
  std::vector<std::string> paths;
  // The folder of the first argument: itself when it is a folder, else the picture's folder;
  // ends with '\'.
  std::string firstFolder;
  // Why the list could not be made, naming the argument (UTF-8); empty when it could.
  std::string error;
  // Entries of the folders given that are not in `paths`, each told on stderr as it was met.
  std::size_t leftOut = 0;
};

// The full program path `argument` names (UTF-8, as typed), spelled as the file system stores
// it, with the drive letter in capitals, so that paths of one folder compare alike; the parts
// that do not exist yet as typed. nullopt when it has no full path (too long, no mapped drive).
std::optional<std::string> StoredPath(std::string_view argument);

// Every argument must be a picture file that a loader takes, or a folder that holds at least one.
// `recursive` takes the pictures of sub-folders too, each where its name falls among the folder's
// files; otherwise sub-folders are left out. Every entry of a folder that is left out (not a
// picture, a sub-folder, a name no program path can hold) is told on stderr with the reason.
// Plug-ins must be loaded for their formats to count.
PictureList ListPictures(const std::vector<std::string>& arguments, bool recursive);

// Adds --recursive, which makes ListPictures take the pictures of sub-folders, to `command`.
void AddRecursiveFlag(CLI::App& command, bool& recursive);

// Adds --ignore-orientation, which keeps the TransformCode of the pictures added at 0, to
// `command`; `more` ends its help.
void AddIgnoreOrientationFlag(CLI::App& command, bool& ignoreOrientation, std::string_view more);

// "; 2 left out, as listed above" for the summary of a command, or nothing when none was.
std::string LeftOutNote(const PictureList& list);

// Appends an item for each picture to `album`; with `takeOrientation`, its TransformCode is the
// one that turns it by its EXIF orientation, so that it is seen upright wherever the album is
// shown (a damaged EXIF block is told on stderr, and the picture taken as upright). False when
// one could not be added (memory ran out), the items added before it staying.
[[nodiscard]] bool AddPictures(ZelPictureDocument& album, const std::vector<std::string>& paths,
                               bool takeOrientation);

}  // namespace zel::cli
