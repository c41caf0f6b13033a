// An AlbumNotifier that keeps the messages it is given, for the album tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "album/notifier.h"

namespace zel::test {

class CaptureNotifier : public AlbumNotifier {
 public:
  struct Message {
    std::string caption;
    std::string text;
  };
  void ShowError(std::string_view caption, std::string_view text) override {
    messages.push_back({std::string(caption), std::string(text)});
  }
  std::vector<Message> messages;
};

}  // namespace zel::test
