#include "imageproc/display_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zel {
namespace {

// The display form always runs from the top line down, whatever the picture's row order and
// depth, so that a toolkit image can take its bytes as they are.
TEST(DisplayBitmapTest, RowsRunFromTheTopLineInEveryRowOrderAndDepth) {
  for (const std::int32_t storedHeight : {2, -2}) {
    SCOPED_TRACE(storedHeight);
    DibImage picture = MakeDib(3, storedHeight, 8, 256);
    picture.ColorTable()[7] = RgbQuad{1, 2, 3, 0};
    picture.ColorTable()[9] = RgbQuad{4, 5, 6, 0};
    std::memset(picture.LineFromTop(0), 7, 3);
    std::memset(picture.LineFromTop(1), 9, 3);

    const DisplayBitmap bitmap = DibToBitmap(std::move(picture));
    ASSERT_FALSE(bitmap.IsNull());
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.BytesPerLine(), 12u);
    const std::uint8_t* top = bitmap.Line(0);
    const std::uint8_t* bottom = bitmap.Line(1);
    EXPECT_EQ((std::vector<int>{top[6], top[7], top[8]}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ((std::vector<int>{bottom[0], bottom[1], bottom[2]}), (std::vector<int>{4, 5, 6}));
  }
}

TEST(DisplayBitmapTest, APictureThatCannotBeConvertedGivesANullBitmap) {
  EXPECT_TRUE(DibToBitmap(DibImage{}).IsNull());
  DibImage shortPixels = MakeDib(4, 4, 24, 0);
  shortPixels.pixels = DibBlock::Allocate(8);  // fewer bytes than the header describes
  EXPECT_TRUE(DibToBitmap(std::move(shortPixels)).IsNull());
}

}  // namespace
}  // namespace zel
