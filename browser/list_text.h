// The texts of a file-list row and the order of rows, kept apart from any window so that they
// can be checked on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zel::browser {

// The size column: the size in whole KB (at least 1), right-aligned in ten characters;
// above 1000 KB the thousands are split off by a comma and the rest is padded with spaces:
// "       1KB", "    1000KB", "   1,  1KB", "   5,  0KB".
std::string FormatSizeText(std::uint64_t sizeInBytes);

// The time column: a file time (100-ns units since 1601-01-01 UTC) in local time as
// "YY/MM/DD hh:mm", the year modulo 100.
std::string FormatTimeText(std::uint64_t fileTime);

// The sort modes of a column: 1 ascending, 2 descending, 3 no order, 4 by extension ascending,
// 5 by extension descending. Mode 255 asks for the next mode after `currentState`: column 0 cycles
// 1, 2, 4, 5; the other columns toggle between 1 and 2.
inline constexpr int kNextSortMode = 255;
int NextSortMode(int column, int currentState);

// The order of two texts with the ASCII letters taken for each other; two-byte characters compare
// by their bytes. Negative when `a` goes first.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b);

// Width times height of a "WxHxD" picture-size text; 0 when a number is missing.
std::int64_t PictureSizeArea(std::string_view text);

// The order of two cell texts (CP932) of `column` under `mode`: negative when `a` goes first.
// Column 3 holds picture sizes and sorts by area, larger first in mode 1.
int CompareListTexts(int column, int mode, std::string_view a, std::string_view b);

}  // namespace zel::browser
