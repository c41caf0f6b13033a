#include "cli/progress_line.h"

#include <algorithm>
#include <cstdint>

namespace zel::cli {
namespace {

constexpr std::size_t kFullBar = 30;  // cells between the brackets, when there is room
constexpr std::size_t kShortestBar = 5;
// Below this, the status keeps the room and the bar is left out.
constexpr std::size_t kShortestStatus = 10;
constexpr std::string_view kEllipsis = "\u2026";

// The code point that starts at `at` and the bytes it takes; a byte that starts no valid
// sequence counts as one character of its own.
std::uint32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  if (length == 1) return lead;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      length = 1;
      return lead;
    }
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  return code;
}

std::size_t ColumnsOf(std::uint32_t code) {
  if (code < 0x20 || (code >= 0x300 && code < 0x370) || code == 0x200B) return 0;
  const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
                    (code >= 0x3041 && code <= 0x33FF) || (code >= 0x3400 && code <= 0x4DBF) ||
                    (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xA000 && code <= 0xA4CF) ||
                    (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                    (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                    (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1F64F) ||
                    (code >= 0x1F900 && code <= 0x1F9FF) || (code >= 0x20000 && code <= 0x3FFFD);
  return wide ? 2 : 1;
}

// The longest start of `text` that takes at most `columns` columns, whole characters only.
std::string_view Head(std::string_view text, std::size_t columns, std::size_t& taken) {
  taken = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 0;
    const std::size_t width = ColumnsOf(DecodeAt(text, at, length));
    if (taken + width > columns) break;
    taken += width;
    at += length;
  }
  return text.substr(0, at);
}

// `text` in at most `columns` columns, cut with an ellipsis when it is wider.
std::string Cut(std::string_view text, std::size_t columns) {
  if (DisplayColumns(text) <= columns) return std::string(text);
  if (columns == 0) return {};
  std::size_t taken = 0;
  return std::string(Head(text, columns - 1, taken)) + std::string(kEllipsis);
}

}  // namespace

std::size_t DisplayColumns(std::string_view utf8) {
  std::size_t columns = 0;
  for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
    columns += ColumnsOf(DecodeAt(utf8, at, length));
  }
  return columns;
}

std::string FitProgressLine(std::string_view status, int percent, std::size_t columns) {
  const std::string percentText = std::to_string(std::clamp(percent, 0, 100)) + "%";
  const std::size_t room = columns > 0 ? columns - 1 : 0;
  const std::size_t statusColumns = DisplayColumns(status);

  // status, two spaces, [bar], the percent right-aligned in four columns
  const auto around = [](std::size_t bar) { return 2 + bar + 2 + 1 + 4; };
  if (room >= around(kShortestBar) + kShortestStatus) {
    const std::size_t spare =
        room > statusColumns + around(0) ? room - statusColumns - around(0) : 0;
    const std::size_t bar = std::clamp(spare, kShortestBar, kFullBar);
    const std::size_t filled = bar * static_cast<std::size_t>(std::clamp(percent, 0, 100)) / 100;
    return Cut(status, room - around(bar)) + "  [" + std::string(filled, '#') +
           std::string(bar - filled, ' ') + "] " + std::string(4 - percentText.size(), ' ') +
           percentText;
  }
  // Too narrow for a bar: the percent, then as much of the status as fits.
  if (room < percentText.size()) return {};
  if (room < percentText.size() + 2) return percentText;
  return percentText + " " + Cut(status, room - percentText.size() - 1);
}

}  // namespace zel::cli
