// The pictures a command line names: picture files, and folders that stand for the pictures they
// hold, as `new`, `add` and `resize` take them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {
class ZelDocument;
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
};

// The full program path `argument` names (UTF-8, as typed), spelled as the file system stores
// it, with the drive letter in capitals, so that paths of one folder compare alike; the parts
// that do not exist yet as typed. nullopt when it has no full path (too long, no mapped drive).
std::optional<std::string> StoredPath(std::string_view argument);

// Every argument must be a picture file that a loader takes, or a folder that holds at least one
// (its sub-folders are not looked into). Plug-ins must be loaded for their formats to count.
PictureList ListPictures(const std::vector<std::string>& arguments);

// Appends an item for each picture to `album`; false when one could not be added (memory ran
// out), the items added before it staying.
[[nodiscard]] bool AddPictures(ZelDocument& album, const std::vector<std::string>& paths);

}  // namespace zel::cli
