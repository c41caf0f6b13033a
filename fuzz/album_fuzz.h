// Shared by the album fuzz targets: a notifier that counts messages, since an album operation
// may show at most one.
#pragma once

#include <cstdlib>
#include <string_view>

#include "album/notifier.h"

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

}  // namespace zel::fuzz
