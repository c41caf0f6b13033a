#include "cli/picture_list.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "album/zel_document.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "cmdline/program_options.h"
#include "imagein/exif_orientation.h"
#include "imagein/loader_dispatch.h"
#include "imagein/reader_choice.h"
#include "imageproc/transform.h"
#include "platform/entry_kind.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "platform/program_path.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;
using cmdline::WithoutCp932Form;

namespace {

// Why a host name cannot be part of a program path.
std::string WhyUnnamable(std::string_view hostName) {
  const auto missing = platform::FirstCharacterWithoutCp932Form(hostName);
  if (!missing) {
    return Tr("the name holds a '\\' (or '¥'), which this program reads as a folder separator");
  }
  return missing->isUtf8 ? WithoutCp932Form(missing->character) : Tr("the name is not UTF-8");
}

// Tells that the entry at `path` (program text) is not among the pictures, and why.
void TellLeftOut(std::string_view shownPath, std::string_view why, PictureList& list) {
  PrintError(Fill(Tr("warning: %1$s: left out: %2$s"), {shownPath, why}));
  ++list.leftOut;
}

// Why no loader takes the file at `path`: its format, or what stands there instead of a file
// that can be read.
std::string WhyNotAPicture(const std::string& path) {
  if (platform::TargetKindOf(path) == platform::EntryKind::kFile &&
      platform::File::Open(path, platform::OpenMode::Read).IsOpen()) {
    return DescribeLoadResult(LoadResult::kNotThisFormat);
  }
  return DescribeUnreadPicture(path, LoadResult::kCannotOpen);
}

// Adds the pictures of `folder` (ending with '\') in name order, and with `recursive` those of
// its sub-folders, depth first; false with `list.error` set when one cannot be named in a program
// path. Whatever else the folder holds is left out, and told.
bool AddFolderEntries(const std::string& folder, bool recursive, PictureList& list) {
  std::vector<std::string> unnamable;
  const std::vector<platform::EntryInfo> entries =
      platform::FindEntries(folder + "*.*", &unnamable);
  for (const std::string& name : unnamable) {
    TellLeftOut(ForDisplay(folder) + Visible(name), WhyUnnamable(name), list);
  }
  for (const platform::EntryInfo& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = folder + entry.name;
    if ((entry.attributes & platform::kAttrDirectory) != 0) {
      if (!recursive) {
        TellLeftOut(ForDisplay(path), Tr("a folder (--recursive takes its pictures)"), list);
      } else if (platform::EntryKindOf(path) == platform::EntryKind::kLink) {
        // A link may lead back up the tree, and the pictures under it would come twice or
        // without end.
        TellLeftOut(ForDisplay(path), Tr("a link to a folder, which --recursive does not follow"),
                    list);
      } else {
        std::string subFolder = path;
        platform::EnsureTrailingSeparator(subFolder);
        if (subFolder.size() >= platform::kMaxPath) {
          TellLeftOut(ForDisplay(path), PathProblemOr(subFolder, {}), list);
        } else if (!AddFolderEntries(subFolder, recursive, list)) {
          return false;
        }
      }
      continue;
    }
    if (path.size() >= platform::kMaxPath) {
      // Only a name that says it is a picture is missed; any other file is not wanted anyway.
      if (KindFromExtension(platform::PathExtension(entry.name)) == PictureKind::kUnknown) {
        TellLeftOut(ForDisplay(path), PathProblemOr(path, {}), list);
        continue;
      }
      list.error = ForDisplay(path) + ": " + PathProblemOr(path, {});
      return false;
    }
    if (IsPictureFile(path)) {
      list.paths.push_back(path);
    } else {
      TellLeftOut(ForDisplay(path), WhyNotAPicture(path), list);
    }
  }
  return true;
}

// Adds the pictures of the folder `argument` names (`folder`, ending with '\'); false with
// `list.error` set when it holds none that are taken.
bool AddFolder(const std::string& argument, const std::string& folder, bool recursive,
               PictureList& list) {
  const std::size_t before = list.paths.size();
  if (!AddFolderEntries(folder, recursive, list)) return false;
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

PictureList ListPictures(const std::vector<std::string>& arguments, bool recursive) {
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
      if (!AddFolder(argument, stored, recursive, list)) return list;
    } else if (IsPictureFile(stored)) {
      list.paths.push_back(std::move(stored));
    } else {
      list.error = argument + ": " + DescribeLoadResult(LoadResult::kNotThisFormat);
      return list;
    }
  }
  return list;
}

void AddRecursiveFlag(CLI::App& command, bool& recursive) {
  command.add_flag("--recursive", recursive,
                   "Take the pictures of a folder's sub-folders too, each sub-folder's where its "
                   "name falls among the files (default: sub-folders are left out, and named)");
}

void AddIgnoreOrientationFlag(CLI::App& command, bool& ignoreOrientation, std::string_view more) {
  command.add_flag("--ignore-orientation", ignoreOrientation,
                   "Leave the pictures as their pixels are stored, code 0, instead of turning "
                   "each by its EXIF orientation: for pictures already turned by a program that "
                   "left their orientation as the camera wrote it" +
                       std::string(more));
}

std::string LeftOutNote(const PictureList& list) {
  if (list.leftOut == 0) return {};
  return Fill(Tr("; %1$s left out, as listed above"), {std::to_string(list.leftOut)});
}

bool AddPictures(ZelPictureDocument& album, const std::vector<std::string>& paths,
                 bool takeOrientation) {
  for (const std::string& path : paths) {
    const std::uint32_t item = album.AddItem(path);
    if (item == ZelDocument::kNoItem) return false;
    if (!takeOrientation) continue;
    const PictureOrientation stored = ReadPictureOrientation(path);
    if (stored.damagedExif) {
      PrintError(
          Fill(Tr("warning: %1$s: its EXIF data is damaged; the picture is taken as upright"),
               {ForDisplay(path)}));
    }
    if (album.SetTransformCode(item, TransformCodeOfOrientation(stored.orientation)) != 1) {
      return false;
    }
  }
  return true;
}

}  // namespace zel::cli
