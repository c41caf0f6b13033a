/*
 * Builds the paths a job writes, numbered or named, and checks them before anything is written. It
 * checks for names that clash on a case-blind file system, numbers that would wrap, outputs that
 * are the album's own picture files, and names held by folders or devices. OutputPathOf is where
 * every check gets its output paths. DefaultOutputAlbumName and OutputDefaultsFor give the folder
 * and name a new album starts with.
 */
#include "job/output_path.h"

#include <cstdio>
#include <map>
#include <set>

#include "album/album_path.h"
#include "album/picture_lookup.h"
#include "job/name_pattern.h"
#include "platform/entry_kind.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel {

std::string MakeOutputPath(const JobSettings& settings, std::uint32_t savedCount,
                           std::size_t bufferSize) {
  // The folder is joined as it is, with no separator added.
  std::string path = settings.outputDirectory + settings.baseFileName;
  // Unsigned arithmetic: the number wraps like the 32-bit counter it is.
  const std::uint32_t number = settings.startNumber + savedCount;
  char digits[8];
  // startNumber 1 and savedCount 41 give "00042"; a number of 123456 keeps its last five digits,
  // "23456".
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(number % 100000u));
  path += digits;
  path += '.';
  path += ExtensionOf(settings.outputFormat);
  // A bufferSize of 0 cuts the path to nothing; the default keeps at most kMaxPath - 1 bytes.
  platform::CutTo(path, bufferSize == 0 ? 0 : bufferSize - 1);
  return path;
}

std::string OutputPathOf(const JobSettings& settings, std::uint32_t item, std::uint32_t savedCount,
                         std::size_t bufferSize) {
  if (settings.outputFileNames.empty()) return MakeOutputPath(settings, savedCount, bufferSize);
  std::string path = settings.outputDirectory;
  // An item past the end of the name list gets the folder and extension only.
  if (item < settings.outputFileNames.size()) path += settings.outputFileNames[item];
  path += '.';
  path += ExtensionOf(settings.outputFormat);
  platform::CutTo(path, bufferSize == 0 ? 0 : bufferSize - 1);
  return path;
}

std::vector<NameClash> OutputNameClashes(const JobSettings& settings) {
  std::vector<NameClash> clashes;
  std::map<std::string, std::size_t> groups;  // case-blind name to its place in `clashes`
  const auto count = static_cast<std::uint32_t>(settings.outputFileNames.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string& name = settings.outputFileNames[i];
    if (name.empty()) {
      // An empty name is listed on its own, with no file name.
      clashes.push_back({{i}, {}});
      continue;
    }
    // An npos buffer leaves the path uncut, so its full length can be tested.
    const std::string path = OutputPathOf(settings, i, i, std::string::npos);
    if (path.size() >= platform::kMaxPath) {
      clashes.push_back({{i}, std::string(platform::FileNamePart(path)), true});
      continue;
    }
    // The first item with a key keeps the group's name; later ones join it. Names "A" and "a" give
    // one group with items {0, 1}.
    const auto [group, added] = groups.emplace(CaseBlindKey(path), clashes.size());
    if (added) {
      clashes.push_back({{i}, std::string(platform::FileNamePart(path))});
    } else {
      clashes[group->second].items.push_back(i);
    }
  }
  // Keeps groups of two or more, and entries for an empty name or a too-long path.
  std::erase_if(clashes, [](const NameClash& c) {
    return c.items.size() == 1 && !c.name.empty() && !c.tooLong;
  });
  return clashes;
}

bool OutputNumbersFit(const JobSettings& settings, std::uint32_t count) {
  if (count == 0 || !settings.outputFileNames.empty()) return true;
  // Summed in 64 bits so it cannot wrap: startNumber 99990 fits 10 pictures (last 99999), but 11
  // reach 100000 and fail.
  return std::uint64_t{settings.startNumber} + count - 1 <= kLastOutputNumber;
}

std::vector<std::string> OutputsThatAreItems(const JobSettings& settings,
                                             const ZelDocument& album) {
  const std::uint32_t count = album.Count();
  // Only an output name that exists can be a picture's file; most jobs have none.
  std::map<platform::FileIdentity, std::uint32_t> existing;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each output path is taken with i pictures before it, as when every earlier item is saved.
    if (const auto identity = platform::IdentityOf(OutputPathOf(settings, i, i))) {
      existing.emplace(*identity, i);
    }
  }
  std::set<std::uint32_t> clashes;
  // Stops early when no output name exists, which is the usual case.
  for (std::uint32_t item = 0; item < count && !existing.empty(); ++item) {
    const auto identity = platform::IdentityOf(LocateItemPicture(album, item));
    if (!identity) continue;
    if (const auto found = existing.find(*identity); found != existing.end()) {
      clashes.insert(found->second);
    }
  }
  std::vector<std::string> names;
  // The set's order gives the names in output order, each once.
  for (const std::uint32_t i : clashes) names.push_back(OutputPathOf(settings, i, i));
  return names;
}

bool AlbumPathIsItem(std::string_view albumPath, const ZelDocument& album) {
  const auto identity = platform::IdentityOf(albumPath);
  if (!identity) return false;
  for (std::uint32_t item = 0; item < album.Count(); ++item) {
    const auto path = album.GetItemPath(item);
    // Items without a path are skipped.
    if (path && platform::IdentityOf(*path) == identity) return true;
  }
  return false;
}

std::vector<HeldOutput> OutputsHeldByOthers(const JobSettings& settings, std::uint32_t count,
                                            std::string_view albumPath) {
  std::vector<HeldOutput> held;
  const auto check = [&](std::string path) {
    const platform::EntryKind kind = platform::EntryKindOf(path);
    // Nothing yet, a file or a link may be replaced; any other kind holds the name.
    if (kind != platform::EntryKind::kNothing && kind != platform::EntryKind::kFile &&
        kind != platform::EntryKind::kLink) {
      held.push_back({std::move(path), kind});
    }
  };
  for (std::uint32_t i = 0; i < count; ++i) check(OutputPathOf(settings, i, i));
  // The album's path is checked after every output path, so it comes last.
  check(std::string(albumPath));
  return held;
}

std::string DefaultOutputAlbumName(std::string_view albumFileName) {
  std::string name = "RS_" + std::string(albumFileName);
  const std::string_view extension = platform::PathExtension(albumFileName);
  if (IsAlbumPath(albumFileName)) return name;
  // For "photos.gfi", name is "RS_photos.gfi" and an extension "gfi" puts dot at 9, giving
  // "RS_photos.zel"; requiring dot >= 3 keeps the "RS_" prefix.
  const std::size_t dot = name.size() - extension.size() - 1;
  if (dot >= 3 && name[dot] == '.') name.resize(dot);
  return name + ".zel";
}

AlbumOutputDefaults OutputDefaultsFor(const ZelDocument& album, std::string_view albumLongPath) {
  AlbumOutputDefaults defaults{platform::DirectoryOfPath(albumLongPath),
                               DefaultOutputAlbumName(album.GetFileNamePart()),
                               "Resize:" + std::string(album.GetTitle())};
  // Only the file name is cut, to fit a buffer of kMaxPath bytes with its zero.
  platform::CutTo(defaults.albumFileName, platform::kMaxPath - 1);
  return defaults;
}

}  // namespace zel
