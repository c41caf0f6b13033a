#include "cli/text_output.h"

#include <iostream>

#include "platform/host.h"

namespace zel::cli {

std::string ForDisplay(std::string_view programText) {
  return platform::Cp932ToUtf8Lossy(programText);
}

std::string FromArgument(std::string_view argument) { return platform::Utf8ToCp932Lossy(argument); }

void PrintError(std::string_view message) {
  std::cerr << "zelresize-cli: " << message << '\n' << std::flush;
}

void AlbumMessages::ShowError(std::string_view caption, std::string_view text) {
  if (first_.empty()) first_ = ForDisplay(caption) + ": " + ForDisplay(text);
}

std::string WithAlbumMessage(std::string what, const AlbumMessages& messages) {
  if (!messages.First().empty()) what += " (" + messages.First() + ")";
  return what;
}

std::string DescribeUnreadable(std::string_view programPath) {
  const std::uint32_t attributes = platform::GetAttributes(programPath);
  if (attributes == platform::kInvalidAttributes) return "no such file";
  if ((attributes & platform::kAttrDirectory) != 0) return "is a folder";
  return "not a complete Zel album or GFI index file";
}

}  // namespace zel::cli
