#include "album/picture_lookup.h"

#include <optional>

#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel {
namespace {

// The place of `storedPath` under `presentFolder` when it lay under `recordedFolder`: the rest of
// the path after that folder, which must name something below it. Folders compare as Windows
// compares them, ignoring ASCII letter case.
std::optional<std::string> MovedPlace(std::string_view storedPath, std::string_view recordedFolder,
                                      std::string_view presentFolder) {
  if (recordedFolder.empty() || presentFolder.empty()) return std::nullopt;
  if (platform::EqualIgnoringAsciiCase(recordedFolder, presentFolder)) return std::nullopt;
  if (storedPath.size() <= recordedFolder.size() ||
      !platform::EqualIgnoringAsciiCase(storedPath.substr(0, recordedFolder.size()),
                                        recordedFolder)) {
    return std::nullopt;
  }
  std::string place(presentFolder);
  place += storedPath.substr(recordedFolder.size());
  // A place that no path buffer holds is no place to find anything.
  if (place.size() >= platform::kMaxPath) return std::nullopt;
  return place;
}

bool IsThere(std::string_view path) {
  return platform::GetAttributes(path) != platform::kInvalidAttributes;
}

}  // namespace

std::string LocatePicture(std::string_view storedPath, std::string_view recordedAlbumPath,
                          std::string_view presentAlbumPath) {
  if (storedPath.empty() || IsThere(storedPath)) return std::string(storedPath);
  const std::optional<std::string> place =
      MovedPlace(storedPath, platform::DirectoryPart(recordedAlbumPath),
                 platform::DirectoryPart(presentAlbumPath));
  if (!place) return std::string(storedPath);
  const std::uint32_t attributes = platform::GetAttributes(*place);
  if (attributes == platform::kInvalidAttributes || (attributes & platform::kAttrDirectory) != 0) {
    return std::string(storedPath);
  }
  return *place;
}

std::string LocateItemPicture(const ZelDocument& album, std::uint32_t index) {
  const std::string_view recorded = album.GetSavedAsPath();
  return LocatePicture(album.GetItemPath(index).value_or(""),
                       recorded.empty() ? album.GetFileName() : recorded, album.GetFileName());
}

}  // namespace zel
