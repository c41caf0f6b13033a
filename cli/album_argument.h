// An album named on the command line, loaded as the main dialog loads it, with what a command
// needs to say when the load fails; or an album made in memory of the pictures named instead.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "album/album_result.h"
#include "album/zel_document.h"
#include "cli/picture_list.h"
#include "cli/text_output.h"
#include "platform/file_lock.h"

namespace zel::cli {

class ArgumentAlbum {
 public:
  // Loads the album `argument` (UTF-8, as typed) names.
  explicit ArgumentAlbum(std::string_view argument);
  // Loads the album at `programPath`; messages name it as `argument`.
  ArgumentAlbum(std::string_view argument, std::string_view programPath);
  // The same, for changing it: `editLock`, taken before the load, is held until the album is gone.
  ArgumentAlbum(std::string_view argument, std::string_view programPath,
                platform::FileLock editLock);
  // An album of `pictures` that exists in memory only, as if it were saved in the folder of the
  // first argument under that folder's name (a drive's root is named "pictures"), with that name
  // as its title; with `takeOrientation` each picture's code turns it by its EXIF orientation, as
  // `new` makes it. It is complete unless memory ran out.
  ArgumentAlbum(std::string_view argument, const PictureList& pictures, bool takeOrientation);
  ArgumentAlbum(const ArgumentAlbum&) = delete;
  ArgumentAlbum& operator=(const ArgumentAlbum&) = delete;

  bool Loaded() const { return result_ == AlbumResult::kDone; }
  // True for an album made in memory of pictures whose codes come from their EXIF orientation.
  bool OrientationTaken() const { return orientationTaken_; }
  AlbumResult Result() const { return result_; }
  ZelPictureDocument& Document() { return document_; }
  const ZelPictureDocument& Document() const { return document_; }
  const AlbumMessages& Messages() const { return messages_; }
  // What the album was named on the command line, as typed.
  const std::string& Argument() const { return argument_; }

  // "<argument>: <why>" and the album's message, for a load that failed; with `nothingWritten`,
  // for a command that refuses to go on, it says that nothing was written too.
  std::string Failure(bool nothingWritten = false) const;

 private:
  platform::FileLock editLock_;
  std::string argument_;
  AlbumMessages messages_;  // outlives the document, which reports to it
  ZelPictureDocument document_;
  AlbumResult result_;
  bool orientationTaken_ = false;
};

// What `resize` works on: the album file its one argument names, or an album made in memory of
// the pictures and folders given (one folder or picture, or several; ListPictures), their codes
// from their orientation with `takeOrientation`. Null with `error` set when the pictures cannot
// be listed.
std::unique_ptr<ArgumentAlbum> AlbumOrPictures(const std::vector<std::string>& arguments,
                                               bool recursive, bool takeOrientation,
                                               std::string& error);

}  // namespace zel::cli
