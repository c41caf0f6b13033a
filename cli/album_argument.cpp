#include "cli/album_argument.h"

namespace zel::cli {

ArgumentAlbum::ArgumentAlbum(std::string_view argument) : argument_(argument) {
  document_.SetNotifier(&messages_);
  result_ = document_.Load(FromArgument(argument));
}

std::string ArgumentAlbum::Failure(std::string_view suffix) const {
  return WithAlbumMessage(argument_ + ": " + DescribeLoadFailure(result_) + std::string(suffix),
                          messages_);
}

}  // namespace zel::cli
