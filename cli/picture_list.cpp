#include "cli/picture_list.h"

#include <optional>

#include "album/zel_document.h"
#include "cli/i18n.h"
#include "cli/program_options.h"
#include "cli/text_output.h"
#include "imagein/loader_dispatch.h"
#include "imagein/reader_choice.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::cli {
namespace {

// Why a host name cannot be part of a program path.
std::string WhyUnnamable(std::string_view hostName) {
  const auto missing = platform::FirstCharacterWithoutCp932Form(hostName);
  if (!missing) {
    return Tr("the name holds a '\\' (or '¥'), which this program reads as a folder separator");
  }
  return missing->isUtf8 ? WithoutCp932Form(missing->character) : Tr("the name is not UTF-8");
}

// Adds the pictures of `folder` (ending with '\') in name order; false with `list.error` set when
// there is none, or one that cannot be named in a program path. A file whose name the album's
// character set cannot hold is left out with a warning, rather than silently.
bool AddFolder(const std::string& argument, const std::string& folder, PictureList& list) {
  const std::size_t before = list.paths.size();
  std::vector<std::string> unnamable;
  const std::vector<platform::EntryInfo> entries =
      platform::FindEntries(folder + "*.*", &unnamable);
  for (const std::string& name : unnamable) {
    PrintError(Fill(Tr("warning: %1$s: left out: %2$s"),
                    {ForDisplay(folder) + Visible(name), WhyUnnamable(name)}));
  }
  for (const platform::EntryInfo& entry : entries) {
    if ((entry.attributes & platform::kAttrDirectory) != 0) continue;
    const std::string path = folder + entry.name;
    if (path.size() >= platform::kMaxPath) {
      // Only a name that says it is a picture is missed; any other file is not wanted anyway.
      if (KindFromExtension(platform::PathExtension(entry.name)) == PictureKind::kUnknown) continue;
      list.error = ForDisplay(path) + ": " + PathProblemOr(path, {});
      return false;
    }
    if (IsPictureFile(path)) list.paths.push_back(path);
  }
  if (list.paths.size() > before) return true;
  list.error = Fill(Tr("%1$s: the folder holds no pictures that the readers or the plug-ins take"),
                    {argument});
  return false;
}

}  // namespace

std::optional<std::string> StoredPath(std::string_view argument) {
  std::optional<std::string> full = platform::FullPath(FromArgument(argument));
  if (!full) return std::nullopt;
  // A folder typed with its separator is the folder; a drive's root keeps its own.
  if (full->size() > 3 && platform::EndsWithSeparator(*full)) full->pop_back();
  std::string stored;
  if (!platform::ResolveLongPath(*full, stored)) {
    // A file yet to be made goes into its folder as the folder is spelled.
    std::string_view folder = platform::DirectoryPart(*full);
    if (folder.size() > 3) folder.remove_suffix(1);
    std::string storedFolder;
    if (platform::ResolveLongPath(folder, storedFolder)) {
      platform::EnsureTrailingSeparator(storedFolder);
      stored = storedFolder + std::string(platform::FileNamePart(*full));
    } else {
      stored = std::move(*full);
    }
  }
  if (stored.size() >= 2 && stored[1] == ':' && stored[0] >= 'a' && stored[0] <= 'z') {
    stored[0] = static_cast<char>(stored[0] - 'a' + 'A');
  }
  return stored;
}

PictureList ListPictures(const std::vector<std::string>& arguments) {
  PictureList list;
  for (const std::string& argument : arguments) {
    std::optional<std::string> path = StoredPath(argument);
    if (!path) {
      list.error =
          Fill(Tr("%1$s: not a usable path (too long, or on no mapped drive)"), {argument});
      return list;
    }
    std::string& stored = *path;
    const std::uint32_t attributes = platform::GetAttributes(stored);
    if (attributes == platform::kInvalidAttributes) {
      list.error = Fill(Tr("%1$s: no such file or folder"), {argument});
      return list;
    }
    const bool folder = (attributes & platform::kAttrDirectory) != 0;
    if (folder) platform::EnsureTrailingSeparator(stored);
    if (list.firstFolder.empty()) {
      list.firstFolder = folder ? stored : platform::DirectoryOfPath(stored);
    }
    if (folder) {
      if (!AddFolder(argument, stored, list)) return list;
    } else if (IsPictureFile(stored)) {
      list.paths.push_back(std::move(stored));
    } else {
      list.error = argument + ": " + DescribeLoadResult(LoadResult::kNotThisFormat);
      return list;
    }
  }
  return list;
}

bool AddPictures(ZelDocument& album, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (album.AddItem(path) == ZelDocument::kNoItem) return false;
  }
  return true;
}

}  // namespace zel::cli
