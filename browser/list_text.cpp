/*
 * Formats the size and time cells of the file list and decides the order of two cell texts, with
 * no window involved. CompareListTexts picks the comparison by column and mode: column 3 goes by
 * the area PictureSizeArea reads, the other columns by raw bytes or by extension with ASCII case
 * ignored. NextSortMode gives the mode a header click moves a column to.
 */
#include "browser/list_text.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>

#include "platform/program_path.h"

namespace zel::browser {
namespace {

// Reads the decimal number at `pos`, moving past it; nullopt-like -1 when there is none.
// Values are capped so that a product of two stays far inside 64 bits.
std::int64_t ReadNumber(std::string_view text, std::size_t& pos) {
  // Example "1024x768x24": ReadNumber gives 1024, then 768 after the 'x'. With each value at most
  // 1e9, a product stays at most 1e18, below the int64 maximum.
  constexpr std::int64_t kCap = 1'000'000'000;
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return -1;
  std::int64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = std::min(kCap, value * 10 + (text[pos] - '0'));
    ++pos;
  }
  return value;
}

int Sign(std::int64_t value) { return (value > 0) - (value < 0); }

int CompareBytes(std::string_view a, std::string_view b) {
  // string_view compares as unsigned char, which is the order wanted here.
  return Sign(a.compare(b));
}

}  // namespace

int CompareIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Steps by the characters of `a`; a character of more than one byte is compared with the same
  // span of `b`. Example "abc" against "ABD": 'C' is below 'D', so the result is negative.
  for (std::size_t i = 0; i < a.size() && i < b.size(); i = platform::NextCharacter(a, i)) {
    const std::size_t next = platform::NextCharacter(a, i);
    if (next - i == 1) {
      const auto ca = static_cast<unsigned char>(platform::ToUpperAscii(a[i]));
      const auto cb = static_cast<unsigned char>(platform::ToUpperAscii(b[i]));
      if (ca != cb) return ca < cb ? -1 : 1;
    } else if (const int order = CompareBytes(a.substr(i, next - i), b.substr(i, next - i))) {
      return order;
    }
  }
  // Equal up to the shorter length: the shorter text goes first.
  return Sign(static_cast<std::int64_t>(a.size()) - static_cast<std::int64_t>(b.size()));
}

std::string FormatSizeText(std::uint64_t sizeInBytes) {
  const std::uint64_t kb = std::max<std::uint64_t>(1, sizeInBytes / 1024);
  char text[48];
  // Example 1536000 bytes: 1500 KB, printed as "   1,500KB"; 5000 KB prints as "   5,  0KB".
  if (kb <= 1000) {
    std::snprintf(text, sizeof text, "%8lluKB", static_cast<unsigned long long>(kb));
  } else {
    std::snprintf(text, sizeof text, "%4llu,%3lluKB", static_cast<unsigned long long>(kb / 1000),
                  static_cast<unsigned long long>(kb % 1000));
  }
  return text;
}

std::string FormatTimeText(std::uint64_t fileTime) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  // A file time of 116444736000000000 gives 0 seconds, which is 1970-01-01 00:00 UTC.
  const auto seconds = static_cast<std::int64_t>(fileTime / 10'000'000) - kSecondsFrom1601To1970;
  const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
  const QDate date = local.date();
  const QTime time = local.time();
  char text[32];
  // Adding 100 before the second modulo keeps the two digits non-negative even for a negative
  // year.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", (date.year() % 100 + 100) % 100,
                date.month(), date.day(), time.hour(), time.minute());
  return text;
}

int NextSortMode(int column, int currentState) {
  if (column != 0) return currentState == 1 ? 2 : 1;
  switch (currentState) {
    case 1:
      return 2;
    case 2:
      return 4;
    case 4:
      return 5;
    // Mode 3, or any other state, starts column 0 again at 1.
    default:
      return 1;
  }
}

std::int64_t PictureSizeArea(std::string_view text) {
  std::size_t pos = 0;
  const std::int64_t width = ReadNumber(text, pos);
  // "800" and "x600" both give 0: the 'x' or the first number is missing.
  if (width < 0 || pos >= text.size() || text[pos] != 'x') return 0;
  ++pos;
  const std::int64_t height = ReadNumber(text, pos);
  return height < 0 ? 0 : width * height;
}

int CompareListTexts(int column, int mode, std::string_view a, std::string_view b) {
  if (column == 3) {
    const std::int64_t difference = PictureSizeArea(a) - PictureSizeArea(b);
    // Mode 1 negates the difference, so the larger area goes first; any other mode puts the
    // smaller first.
    return mode == 1 ? -Sign(difference) : Sign(difference);
  }
  switch (mode) {
    case 1:
      return CompareBytes(a, b);
    case 2:
      return -CompareBytes(a, b);
    case 4:
      return CompareIgnoringAsciiCase(platform::PathExtension(a), platform::PathExtension(b));
    case 5:
      return -CompareIgnoringAsciiCase(platform::PathExtension(a), platform::PathExtension(b));
    default:
      return 0;
  }
}

}  // namespace zel::browser
