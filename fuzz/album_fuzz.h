// Shared by the album fuzz targets: an album that aborts when one of its operations shows more
// than one message, since an album operation may show at most one.
#pragma once

#include <cstdlib>
#include <string_view>

#include "album/notifier.h"
#include "album/zel_document.h"

namespace zel::fuzz {

class CountingNotifier : public AlbumNotifier {
 public:
  void ShowError(std::string_view, std::string_view) override {
    if (++count_ > 1) std::abort();  // a second message in one operation
  }
  void Reset() { count_ = 0; }

 private:
  int count_ = 0;
};

class FuzzAlbum : public ZelPictureDocument {
 public:
  FuzzAlbum() { SetNotifier(&notifier_); }
  // The next call is a new operation, with a message of its own.
  void NewOperation() { notifier_.Reset(); }

 private:
  CountingNotifier notifier_;
};

}  // namespace zel::fuzz
