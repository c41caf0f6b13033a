#include "job/output_path.h"

#include <cstdio>
#include <map>
#include <set>

#include "album/picture_lookup.h"
#include "platform/entry_kind.h"
#include "platform/host.h"

namespace zel {

std::string MakeOutputPath(const JobSettings& settings, std::uint32_t savedCount,
                           std::size_t bufferSize) {
  std::string path = settings.outputDirectory + settings.baseFileName;
  // Unsigned arithmetic: the number wraps like the 32-bit counter it is.
  const std::uint32_t number = settings.startNumber + savedCount;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(number % 100000u));
  path += digits;
  path += '.';
  path += ExtensionOf(settings.outputFormat);
  platform::CutTo(path, bufferSize == 0 ? 0 : bufferSize - 1);
  return path;
}

bool OutputNumbersFit(const JobSettings& settings, std::uint32_t count) {
  if (count == 0) return true;
  return std::uint64_t{settings.startNumber} + count - 1 <= kLastOutputNumber;
}

std::vector<std::string> OutputsThatAreItems(const JobSettings& settings,
                                             const ZelDocument& album) {
  const std::uint32_t count = album.Count();
  // Only an output name that exists can be a picture's file; most jobs have none.
  std::map<platform::FileIdentity, std::uint32_t> existing;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (const auto identity = platform::IdentityOf(MakeOutputPath(settings, i))) {
      existing.emplace(*identity, i);
    }
  }
  std::set<std::uint32_t> clashes;
  for (std::uint32_t item = 0; item < count && !existing.empty(); ++item) {
    const auto identity = platform::IdentityOf(LocateItemPicture(album, item));
    if (!identity) continue;
    if (const auto found = existing.find(*identity); found != existing.end()) {
      clashes.insert(found->second);
    }
  }
  std::vector<std::string> names;
  for (const std::uint32_t i : clashes) names.push_back(MakeOutputPath(settings, i));
  return names;
}

bool AlbumPathIsItem(std::string_view albumPath, const ZelDocument& album) {
  const auto identity = platform::IdentityOf(albumPath);
  if (!identity) return false;
  for (std::uint32_t item = 0; item < album.Count(); ++item) {
    const auto path = album.GetItemPath(item);
    if (path && platform::IdentityOf(*path) == identity) return true;
  }
  return false;
}

std::vector<HeldOutput> OutputsHeldByOthers(const JobSettings& settings, std::uint32_t count,
                                            std::string_view albumPath) {
  std::vector<HeldOutput> held;
  const auto check = [&](std::string path) {
    const platform::EntryKind kind = platform::EntryKindOf(path);
    if (kind != platform::EntryKind::kNothing && kind != platform::EntryKind::kFile &&
        kind != platform::EntryKind::kLink) {
      held.push_back({std::move(path), kind});
    }
  };
  for (std::uint32_t i = 0; i < count; ++i) check(MakeOutputPath(settings, i));
  check(std::string(albumPath));
  return held;
}

std::string DefaultOutputAlbumName(std::string_view albumFileName) {
  std::string name = "RS_" + std::string(albumFileName);
  const std::string_view extension = platform::PathExtension(albumFileName);
  if (!extension.empty() && platform::EqualIgnoringAsciiCase(extension, "zel")) return name;
  const std::size_t dot = name.size() - extension.size() - 1;
  if (dot >= 3 && name[dot] == '.') name.resize(dot);
  return name + ".zel";
}

}  // namespace zel
