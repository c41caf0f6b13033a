/*
 * Checks the row stride of DIB pixel blocks, the sizes MakeDib refuses, which stored row
 * LineFromTop returns for each row order, and that a picture-info record's text can be freed again
 * and again.
 */
#include "imagein/dib_image.h"

#include <gtest/gtest.h>

#include "imagein/picture_info.h"

namespace zel {
namespace {

TEST(DibImage, RowsArePaddedToFourBytes) {
  // Each row is rounded up to whole four-byte words: 3 pixels of 24 bits need 9 bytes, so 12; 33
  // pixels of 1 bit need 5 bytes, so 8.
  struct Case {
    std::uint32_t width, bits;
    std::uint64_t rowBytes;
  } cases[] = {{3, 24, 12}, {5, 8, 8}, {33, 1, 8}, {1, 32, 4}, {4, 24, 12}, {1, 1, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(DibRowBytes(c.width, c.bits), c.rowBytes) << c.width << "x" << c.bits;
  }
}

TEST(DibImage, MakeDibRefusesImpossibleSizes) {
  EXPECT_TRUE(MakeDib(0, 10, 24, 0).IsEmpty());
  EXPECT_TRUE(MakeDib(10, 0, 24, 0).IsEmpty());
  EXPECT_TRUE(MakeDib(10, INT32_MIN, 24, 0).IsEmpty());
  EXPECT_TRUE(MakeDib(100000, 100000, 24, 0).IsEmpty());  // past the pixel-block limit
}

TEST(DibImage, LineFromTopFollowsTheRowOrder) {
  for (int sign : {1, -1}) {
    DibImage image = MakeDib(2, 3 * sign, 24, 0);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.RowBytes(), 8u);
    const std::uint32_t firstStoredRowShows = sign > 0 ? 2 : 0;
    EXPECT_EQ(image.LineFromTop(firstStoredRowShows), image.pixels.data());
  }
}

TEST(PictureInfoRecord, FreeingTheTextReleasesItOnce) {
  PictureInfoRecord record;
  EXPECT_EQ(FreePictureInfoText(record), 1);           // no text: nothing to do
  record.text = DibBlock::Adopt(std::malloc(16), 16);  // as a plug-in hands it over
  ASSERT_FALSE(record.text.empty());
  EXPECT_EQ(FreePictureInfoText(record), 1);
  EXPECT_TRUE(record.text.empty());
  EXPECT_EQ(FreePictureInfoText(record), 1);
}

}  // namespace
}  // namespace zel
