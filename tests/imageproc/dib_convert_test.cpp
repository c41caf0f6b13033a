/*
 * These tests cover ConvertDibTo24, ScaleDibTo24 and DuplicateDib. Each builds a picture with
 * MakeDib, IndexedPicture or RandomPicture, runs a call, and checks that it returns 1 and leaves a
 * plain 40-byte, 24-bit, upward header. Pixels are read back with Pixel24, which gives blue in the
 * low byte, then green, then red. Failing calls must return 0 and leave the picture as it was.
 */
#include "imageproc/dib_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/imageproc/picture_helpers.h"

namespace zel {
namespace {

using testing::Pixel24;

// The caller passes a positive height because converted pictures are stored upward. The image size
// is that height times DibRowBytes for the width.
void ExpectStandard24Header(const DibImage& image, std::int32_t width, std::int32_t height) {
  ASSERT_EQ(image.header.size(), 40u);
  const BitmapInfoHeader& h = image.Info();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, width);
  EXPECT_EQ(h.biHeight, height);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, height * DibRowBytes(width, 24));
  EXPECT_EQ(image.pixels.size(), h.biSizeImage);
  EXPECT_EQ(h.biClrUsed, 0u);
}

// An 8-bit picture stored downward whose pixel (x, y) has index 3 * y + x, with a table that
// gives index k the colour (blue k, green 100 + k, red 200 - k).
DibImage IndexedPicture(std::int32_t width, std::int32_t height) {
  DibImage image = MakeDib(width, height, 8, 256);
  for (int k = 0; k < 256; ++k) {
    image.ColorTable()[k] =
        RgbQuad{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(100 + k),
                static_cast<std::uint8_t>(200 - k), 0};
  }
  for (std::uint32_t y = 0; y < image.AbsHeight(); ++y) {
    // With width 3 the index is the pixel's position in row-major order. For example, (2, 1) holds
    // 5.
    for (std::int32_t x = 0; x < width; ++x) image.LineFromTop(y)[x] = 3 * y + x;
  }
  return image;
}

// Packs the entry that IndexedPicture gives index k in Pixel24's layout: blue k low, green 100+k,
// red 200-k high. Each part wraps to 8 bits before shifting.
std::uint32_t TableColour(int k) {
  return static_cast<std::uint8_t>(k) | static_cast<std::uint8_t>(100 + k) << 8 |
         static_cast<std::uint8_t>(200 - k) << 16;
}

TEST(ConvertDibTo24, LeavesTwentyFourBitPicturesAsTheyAre) {
  std::mt19937 rng(21);
  DibImage image = testing::RandomPicture(rng, 3, -2);
  const std::uint8_t* pixels = image.pixels.data();
  EXPECT_EQ(ConvertDibTo24(image), 1);
  // A picture already at 24 bits keeps its own pixel buffer and its downward row order.
  EXPECT_EQ(image.pixels.data(), pixels);
  EXPECT_EQ(image.Info().biHeight, -2);
}

TEST(ConvertDibTo24, ExpandsIndexesThroughTheColourTableAndStoresUpward) {
  // Stored downward with height -2, yet ExpectStandard24Header is given +2 below.
  DibImage image = IndexedPicture(3, -2);
  ASSERT_EQ(ConvertDibTo24(image), 1);
  ExpectStandard24Header(image, 3, 2);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(Pixel24(image, x, y), TableColour(3 * y + x)) << x << "," << y;
    }
  }
}

TEST(ConvertDibTo24, ReadsOneAndFourBitPixelsFromTheHighBitsFirst) {
  DibImage one = MakeDib(10, 1, 1, 2);
  one.ColorTable()[1] = RgbQuad{1, 2, 3, 0};
  // The highest bit is pixel 0, so 0b10100000 sets pixels 0 and 2. In the second byte, bit 6 is
  // pixel 8+1 = 9.
  one.pixels.data()[0] = 0b10100000;
  one.pixels.data()[1] = 0b01000000;  // pixel 9
  ASSERT_EQ(ConvertDibTo24(one), 1);
  // Entry 1 is RgbQuad{1, 2, 3, 0}. Blue 1 lands in the low byte, so the value is 0x030201; pixels
  // with index 0 are expected black.
  const std::uint32_t set = 0x030201;
  const std::uint32_t expected[] = {set, 0, set, 0, 0, 0, 0, 0, 0, set};
  for (std::uint32_t x = 0; x < 10; ++x) EXPECT_EQ(Pixel24(one, x, 0), expected[x]) << x;

  DibImage four = MakeDib(3, 1, 4, 16);
  for (int k = 0; k < 16; ++k)
    four.ColorTable()[k] = RgbQuad{static_cast<std::uint8_t>(k), 0, 0, 0};
  // The high nibble comes first: 0x7C gives pixels 7 and 12, and 0x50 gives 5. Each table entry
  // has only blue k set, so Pixel24 returns k.
  four.pixels.data()[0] = 0x7C;
  four.pixels.data()[1] = 0x50;
  ASSERT_EQ(ConvertDibTo24(four), 1);
  EXPECT_EQ(Pixel24(four, 0, 0), 7u);
  EXPECT_EQ(Pixel24(four, 1, 0), 12u);
  EXPECT_EQ(Pixel24(four, 2, 0), 5u);
}

TEST(ConvertDibTo24, IndexesPastAShortTableGiveBlack) {
  DibImage image = IndexedPicture(3, 1);
  // biClrUsed of 2 shortens the table, so index 2 falls past it and reads as black.
  image.Info().biClrUsed = 2;
  ASSERT_EQ(ConvertDibTo24(image), 1);
  EXPECT_EQ(Pixel24(image, 1, 0), TableColour(1));
  EXPECT_EQ(Pixel24(image, 2, 0), 0u);

  // A header block that holds fewer entries than the depth calls for.
  DibImage cut = IndexedPicture(3, 1);
  // The header block keeps room for only two table entries after 40 bytes, while biClrUsed still
  // names 256. Index 2 lies past the block and gives black.
  DibBlock shorter = DibBlock::Allocate(40 + 4 * 2);
  std::memcpy(shorter.data(), cut.header.data(), shorter.size());
  cut.header = std::move(shorter);
  ASSERT_EQ(ConvertDibTo24(cut), 1);
  EXPECT_EQ(Pixel24(cut, 0, 0), TableColour(0));
  EXPECT_EQ(Pixel24(cut, 2, 0), 0u);
}

TEST(ConvertDibTo24, SixteenAndThirtyTwoBitPixels) {
  DibImage sixteen = MakeDib(4, 1, 16, 0);
  // These are the default 5-5-5 fields with red highest. A 5-bit value of 31 must give 255 and a
  // value of 1 must give 8, as the expectations below show.
  const std::uint16_t values[] = {0x7FFF, 0x7C00, 0x0001, 0x03E0};
  std::memcpy(sixteen.pixels.data(), values, sizeof values);
  ASSERT_EQ(ConvertDibTo24(sixteen), 1);
  EXPECT_EQ(Pixel24(sixteen, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Pixel24(sixteen, 1, 0), 0xFF0000u);
  EXPECT_EQ(Pixel24(sixteen, 2, 0), 0x000008u);
  EXPECT_EQ(Pixel24(sixteen, 3, 0), 0x00FF00u);

  DibImage thirtyTwo = MakeDib(2, 1, 32, 0);
  // A 32-bit pixel is blue, green, red and a fourth byte that is ignored, so 1,2,3,4 gives
  // 0x030201.
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(thirtyTwo.pixels.data(), bytes, sizeof bytes);
  ASSERT_EQ(ConvertDibTo24(thirtyTwo), 1);
  EXPECT_EQ(Pixel24(thirtyTwo, 0, 0), 0x030201u);
  EXPECT_EQ(Pixel24(thirtyTwo, 1, 0), 0x070605u);

  // 5-6-5 masks after the header.
  DibImage masked = MakeDib(2, 1, 16, 3);
  // Compression 3 means the three 32-bit masks come straight after the 40-byte header. MakeDib
  // with 3 entries leaves room for them.
  masked.Info().biCompression = 3;
  const std::uint32_t masks[] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(masked.header.data() + 40, masks, sizeof masks);
  const std::uint16_t m[] = {0x07E0, 0xF81F};
  // 0x07E0 is all green and 0xF81F is full red plus full blue, so the results are 0x00FF00 and
  // 0xFF00FF.
  std::memcpy(masked.pixels.data(), m, sizeof m);
  ASSERT_EQ(ConvertDibTo24(masked), 1);
  EXPECT_EQ(Pixel24(masked, 0, 0), 0x00FF00u);
  EXPECT_EQ(Pixel24(masked, 1, 0), 0xFF00FFu);
}

TEST(ConvertDibTo24, RefusesWhatItCannotRead) {
  DibImage rle = IndexedPicture(3, 2);
  rle.Info().biCompression = 1;
  // Run-length compression is refused and the depth is unchanged.
  EXPECT_EQ(ConvertDibTo24(rle), 0);
  EXPECT_EQ(rle.Info().biBitCount, 8);

  DibImage damaged = IndexedPicture(3, 2);
  // A width of 1000 describes more bytes than the pixel block holds.
  damaged.Info().biWidth = 1000;
  EXPECT_EQ(ConvertDibTo24(damaged), 0);
  EXPECT_EQ(damaged.Info().biBitCount, 8);

  DibImage noMasks = MakeDib(2, 1, 32, 0);
  noMasks.Info().biCompression = 3;  // masks announced but the header block ends at 40 bytes
  EXPECT_EQ(ConvertDibTo24(noMasks), 0);
}

TEST(ScaleDibTo24, OwnSizeKeepsThePixels) {
  std::mt19937 rng(22);
  const DibImage source = testing::RandomPicture(rng, 5, -3);
  // Two row-order swaps give a second picture laid out like the source, so the pixels can be
  // compared directly after scaling to the same size.
  DibImage image = testing::OtherRowOrder(testing::OtherRowOrder(source));
  ASSERT_EQ(ScaleDibTo24(image, 5, 3), 1);
  ExpectStandard24Header(image, 5, 3);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(Pixel24(image, x, y), Pixel24(source, x, y));
  }
}

TEST(ScaleDibTo24, AveragesTheAreaUnderEachPixel) {
  DibImage quarters = MakeDib(4, 4, 24, 0);
  // Each 2 by 2 quarter has one colour, so averaging it must reproduce that colour exactly.
  const std::uint32_t colours[2][2] = {{0x112233, 0x445566}, {0x778899, 0xAABBCC}};
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x)
      testing::SetPixel24(quarters, x, y, colours[y / 2][x / 2]);
  }
  ASSERT_EQ(ScaleDibTo24(quarters, 2, 2), 1);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 2; ++x) EXPECT_EQ(Pixel24(quarters, x, y), colours[y][x]);
  }

  // Three columns into two: each new pixel covers one and a half old ones.
  DibImage ramp = MakeDib(3, 1, 24, 0);
  testing::SetPixel24(ramp, 0, 0, 0);
  testing::SetPixel24(ramp, 1, 0, 90);
  testing::SetPixel24(ramp, 2, 0, 180);
  // Output pixel 0 covers old 0 fully and half of old 1: (0 + 90*0.5)/1.5 = 30. Output pixel 1
  // gives (90*0.5 + 180)/1.5 = 150. Only the blue byte is set.
  ASSERT_EQ(ScaleDibTo24(ramp, 2, 1), 1);
  EXPECT_EQ(Pixel24(ramp, 0, 0), 30u);
  EXPECT_EQ(Pixel24(ramp, 1, 0), 150u);

  // Enlarging repeats pixels; other depths are read through their colour table.
  DibImage indexed = IndexedPicture(2, -1);
  // Two columns become four, so x=1 still shows index 0 and x=2 shows index 1 in every one of the
  // three rows.
  ASSERT_EQ(ScaleDibTo24(indexed, 4, 3), 1);
  ExpectStandard24Header(indexed, 4, 3);
  for (std::uint32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(Pixel24(indexed, 1, y), TableColour(0));
    EXPECT_EQ(Pixel24(indexed, 2, y), TableColour(1));
  }
}

TEST(ScaleDibTo24, ImpossibleSizesLeaveTheImageUnchanged) {
  std::mt19937 rng(23);
  DibImage image = testing::RandomPicture(rng, 4, 4);
  const std::uint8_t* pixels = image.pixels.data();
  // A zero or negative size, or one too large, returns 0 and keeps the same buffer and width.
  EXPECT_EQ(ScaleDibTo24(image, 0, 3), 0);
  EXPECT_EQ(ScaleDibTo24(image, 3, -1), 0);
  EXPECT_EQ(ScaleDibTo24(image, 100000, 100000), 0);  // past the pixel-block limit
  EXPECT_EQ(image.pixels.data(), pixels);
  EXPECT_EQ(image.Width(), 4);
}

TEST(DuplicateDib, MakesAnIndependentCopy) {
  std::mt19937 rng(24);
  DibImage source = testing::RandomPicture(rng, 3, -2);
  DibImage copy;
  // The copy keeps the source's downward height and packed size.
  ASSERT_EQ(DuplicateDib(source, copy), 1);
  EXPECT_EQ(copy.header.size(), 40u);
  EXPECT_EQ(copy.Info().biHeight, -2);
  ASSERT_EQ(copy.pixels.size(), 2 * DibRowBytes(3, 24));
  EXPECT_EQ(std::memcmp(copy.pixels.data(), source.pixels.data(), copy.pixels.size()), 0);
  const std::uint32_t before = Pixel24(source, 1, 1);
  // Changing the copy must leave the source pixel untouched, proving the two do not share pixel
  // memory.
  testing::SetPixel24(copy, 1, 1, before ^ 0xFFFFFF);
  EXPECT_EQ(Pixel24(source, 1, 1), before);

  DibImage damaged = testing::RandomPicture(rng, 3, 2);
  // A height of 30 describes more rows than the buffer holds, so the copy fails and leaves the
  // target empty.
  damaged.Info().biHeight = 30;
  DibImage none;
  EXPECT_EQ(DuplicateDib(damaged, none), 0);
  EXPECT_TRUE(none.header.empty());
  EXPECT_TRUE(none.pixels.empty());
}

}  // namespace
}  // namespace zel
