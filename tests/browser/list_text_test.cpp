#include "browser/list_text.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace zel::browser {
namespace {

constexpr std::uint64_t KB = 1024;

TEST(FormatSizeText, ShowsWholeKilobytesAtLeastOne) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "       1KB"},
      {1023, "       1KB"},
      {1024, "       1KB"},
      {2047, "       1KB"},
      {1000 * KB, "    1000KB"},
      {1001 * KB, "   1,  1KB"},
      {5000 * KB, "   5,  0KB"},
      {123456 * KB, " 123,456KB"},
      // 5 GB: the thousands part takes the first field, wider than four digits if need be.
      {5 * KB * KB * KB, "5242,880KB"},
      // Sizes whose low 32 bits are all ones are ordinary sizes.
      {0xFFFFFFFFull, "4194,303KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSizeText(c.bytes), c.text) << c.bytes;
}

// The file time of a date and time in UTC.
std::uint64_t FileTimeOf(int year, int month, int day, int hour, int minute) {
  const QDateTime utc(QDate(year, month, day), QTime(hour, minute, 30), QTimeZone::utc());
  return (static_cast<std::uint64_t>(utc.toSecsSinceEpoch()) + 11'644'473'600ull) * 10'000'000ull;
}

TEST(FormatTimeText, ShowsLocalTwoDigitFields) {
  qputenv("TZ", "UTC");
  EXPECT_EQ(FormatTimeText(FileTimeOf(1999, 12, 31, 23, 59)), "99/12/31 23:59");
  EXPECT_EQ(FormatTimeText(FileTimeOf(2003, 4, 5, 6, 7)), "03/04/05 06:07");
  EXPECT_EQ(FormatTimeText(FileTimeOf(2000, 6, 15, 12, 0)), "00/06/15 12:00");
  EXPECT_EQ(FormatTimeText(FileTimeOf(2107, 1, 2, 3, 4)), "07/01/02 03:04");
}

TEST(NextSortMode, NameColumnCyclesOtherColumnsToggle) {
  int state = 0;
  std::vector<int> seen;
  for (int click = 0; click < 5; ++click) seen.push_back(state = NextSortMode(0, state));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5, 1}));

  for (int column : {1, 2, 3}) {
    EXPECT_EQ(NextSortMode(column, 0), 1);
    EXPECT_EQ(NextSortMode(column, 1), 2);
    EXPECT_EQ(NextSortMode(column, 2), 1);
  }
}

TEST(PictureSizeArea, ReadsWidthAndHeight) {
  EXPECT_EQ(PictureSizeArea("640x480x24"), 640 * 480);
  EXPECT_EQ(PictureSizeArea("10x3"), 30);
  EXPECT_EQ(PictureSizeArea(""), 0);
  EXPECT_EQ(PictureSizeArea("640"), 0);
  EXPECT_EQ(PictureSizeArea("640x"), 0);
  EXPECT_EQ(PictureSizeArea("x480x24"), 0);
  // Absurd numbers cannot overflow the comparison.
  EXPECT_GT(PictureSizeArea("99999999999999999999x99999999999999999999"), 0);
}

TEST(CompareListTexts, OrdersByMode) {
  EXPECT_LT(CompareListTexts(0, 1, "a.zel", "b.zel"), 0);
  EXPECT_GT(CompareListTexts(0, 2, "a.zel", "b.zel"), 0);
  // Bytes compare unsigned: a double-byte name sorts after ASCII.
  EXPECT_LT(CompareListTexts(0, 1, "z", "\x83\x41"), 0);
  EXPECT_LT(CompareListTexts(0, 1, "B", "a"), 0);
  EXPECT_EQ(CompareListTexts(0, 1, "same", "same"), 0);

  EXPECT_LT(CompareListTexts(0, 4, "z.BMP", "a.jpg"), 0);
  EXPECT_EQ(CompareListTexts(0, 4, "x.ZEL", "y.zel"), 0);
  EXPECT_GT(CompareListTexts(0, 5, "z.BMP", "a.jpg"), 0);
  // A dot in a folder name is not an extension.
  EXPECT_LT(CompareListTexts(0, 4, "sub.d\\name", "a.bmp"), 0);

  EXPECT_EQ(CompareListTexts(0, 3, "a", "b"), 0);
}

TEST(CompareListTexts, PictureSizeColumnSortsByArea) {
  // Larger pictures first in mode 1, although "90x90" sorts after "640x480" as text.
  EXPECT_LT(CompareListTexts(3, 1, "640x480x24", "90x90x8"), 0);
  EXPECT_GT(CompareListTexts(3, 2, "640x480x24", "90x90x8"), 0);
  EXPECT_GT(CompareListTexts(3, 1, "", "1x1x1"), 0);
  EXPECT_EQ(CompareListTexts(3, 1, "10x20x24", "20x10x8"), 0);
}

}  // namespace
}  // namespace zel::browser
