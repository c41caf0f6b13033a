/*
 * Builds an ArgumentAlbum either by loading a file or by assembling one in memory from pictures.
 * The loading constructors delegate down to one that takes the lock, attaches messages_ as the
 * document's notifier and loads. AlbumOrPictures picks between the two ways, and Failure turns a
 * failed result into text that names the argument.
 */
#include "cli/album_argument.h"

#include <utility>

#include "imagein/loader_dispatch.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::cli {
namespace {

// The name an album made of the pictures of `folder` (ending with '\') goes by.
std::string AlbumNameOf(std::string_view folder) {
  // The folder's trailing '\' is dropped first, so "C:\photos\trip\" gives "trip"; when what is
  // left is empty or ends with ':' (a drive root) the name is "pictures".
  if (!folder.empty()) folder.remove_suffix(1);
  const std::string_view name = platform::FileNamePart(folder);
  return name.empty() || name.back() == ':' ? "pictures" : std::string(name);
}

}  // namespace

ArgumentAlbum::ArgumentAlbum(std::string_view argument)
    : ArgumentAlbum(argument, FromArgument(argument)) {}

ArgumentAlbum::ArgumentAlbum(std::string_view argument, std::string_view programPath)
    : ArgumentAlbum(argument, programPath, platform::FileLock{}) {}

ArgumentAlbum::ArgumentAlbum(std::string_view argument, std::string_view programPath,
                             platform::FileLock editLock)
    : editLock_(std::move(editLock)), argument_(argument) {
  // Attached before the load so that whatever the load reports lands in messages_.
  document_.SetNotifier(&messages_);
  result_ = document_.Load(programPath);
}

ArgumentAlbum::ArgumentAlbum(std::string_view argument, const PictureList& pictures,
                             bool takeOrientation)
    : argument_(argument), result_(AlbumResult::kDone), orientationTaken_(takeOrientation) {
  document_.SetNotifier(&messages_);
  std::string name = AlbumNameOf(pictures.firstFolder);
  document_.SetTitle(name);
  // The name is cut where the folder leaves no room for it: only the new album's default name
  // comes of it.
  const std::size_t room = platform::kMaxPath - 1 - std::string_view(".zel").size();
  platform::CutTo(name,
                  room > pictures.firstFolder.size() ? room - pictures.firstFolder.size() : 0);
  // A name the document refuses ends the constructor before any picture is added.
  if (!document_.SetFileName(pictures.firstFolder + name + ".zel")) {
    result_ = AlbumResult::kBadName;
    return;
  }
  if (!AddPictures(document_, pictures.paths, takeOrientation)) {
    result_ = AlbumResult::kOutOfMemory;
  }
}

std::string ArgumentAlbum::Failure(bool nothingWritten) const {
  const std::string why =
      argument_ + ": " + PathProblemOr(FromArgument(argument_), DescribeLoadFailure(result_));
  return WithAlbumMessage(nothingWritten ? NothingWritten(why) : why, messages_);
}

std::unique_ptr<ArgumentAlbum> AlbumOrPictures(const std::vector<std::string>& arguments,
                                               bool recursive, bool takeOrientation,
                                               std::string& error) {
  if (arguments.size() == 1) {
    const std::string path = FromArgument(arguments.front());
    // A single argument that is neither a folder nor a picture is loaded as an album file, and the
    // caller checks Loaded().
    if (!platform::IsExistingDirectory(path) && !IsPictureFile(path)) {
      return std::make_unique<ArgumentAlbum>(arguments.front());
    }
  }
  const PictureList pictures = ListPictures(arguments, recursive);
  if (!pictures.error.empty()) {
    error = pictures.error;
    return nullptr;
  }
  return std::make_unique<ArgumentAlbum>(arguments.front(), pictures, takeOrientation);
}

}  // namespace zel::cli
