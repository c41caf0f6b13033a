// An album named on the command line, loaded as the main dialog loads it, with what a command
// needs to say when the load fails.
#pragma once

#include <string>
#include <string_view>

#include "album/album_result.h"
#include "album/zel_document.h"
#include "cli/text_output.h"

namespace zel::cli {

class ArgumentAlbum {
 public:
  // Loads the album `argument` (UTF-8, as typed) names.
  explicit ArgumentAlbum(std::string_view argument);
  ArgumentAlbum(const ArgumentAlbum&) = delete;
  ArgumentAlbum& operator=(const ArgumentAlbum&) = delete;

  bool Loaded() const { return result_ == AlbumResult::kDone; }
  AlbumResult Result() const { return result_; }
  ZelPictureDocument& Document() { return document_; }
  const AlbumMessages& Messages() const { return messages_; }

  // "<argument>: <why>[<suffix>]" and the album's message, for a load that failed.
  std::string Failure(std::string_view suffix = {}) const;

 private:
  std::string argument_;
  AlbumMessages messages_;  // outlives the document, which reports to it
  ZelPictureDocument document_;
  AlbumResult result_;
};

}  // namespace zel::cli
