/*
 * Tests ReadBmpFile and ReadBmpInfo on BMP files that MakeBmp builds in memory from a BmpLayout.
 * The layout's defaults describe a 3 x 2, 24-bit, uncompressed file with a 40-byte info header.
 * Each test changes a few fields, then checks the result code, the header block (info header plus
 * colour table) and the pixel block. The fixture's Read loads every file twice, from memory and
 * from a file on a temporary drive, and requires both paths to agree. Refused files must leave
 * both blocks empty.
 */
#include "imagein/bmp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/byte_stream.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  // Writes little-endian into a string that must already reach at + 2, or at + 4 for Put32.
  platform::StoreLe16(reinterpret_cast<std::uint8_t*>(&s[at]), static_cast<std::uint16_t>(v));
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  platform::StoreLe32(reinterpret_cast<std::uint8_t*>(&s[at]), v);
}

struct BmpLayout {
  std::int32_t width = 3;
  std::int32_t height = 2;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t clrUsed = 0;
  // This size is written into the header as given. A size below 40 cuts the header short, and a
  // size above 40 pads it with zeros.
  std::uint32_t infoSize = 40;
  std::uint16_t planes = 1;
  std::string signature = "BM";
  std::string table;              // bytes right behind the info header
  std::string pixels;             // bytes at the pixel offset
  std::int64_t pixelOffset = -1;  // -1: right behind the table
};

std::string MakeBmp(const BmpLayout& layout) {
  // The header starts at least 40 bytes long so every field below can be written, even for a
  // 12-byte header.
  std::string head(14 + std::max<std::uint32_t>(layout.infoSize, 40), '\0');
  head.replace(0, 2, layout.signature);
  // With the defaults, 14 + 40 header bytes and no table give offset 54; with 24 pixel bytes the
  // size field then reads 78.
  const std::uint32_t offset = layout.pixelOffset >= 0
                                   ? static_cast<std::uint32_t>(layout.pixelOffset)
                                   : static_cast<std::uint32_t>(head.size() + layout.table.size());
  Put32(head, 2, offset + static_cast<std::uint32_t>(layout.pixels.size()));
  Put32(head, 10, offset);
  Put32(head, 14, layout.infoSize);
  Put32(head, 18, static_cast<std::uint32_t>(layout.width));
  Put32(head, 22, static_cast<std::uint32_t>(layout.height));
  Put16(head, 26, layout.planes);
  Put16(head, 28, layout.bits);
  Put32(head, 30, layout.compression);
  Put32(head, 38, 2835);  // x density
  Put32(head, 42, 1417);  // y density
  Put32(head, 46, layout.clrUsed);
  head.resize(14 + layout.infoSize);  // a shorter header is cut after its size field
  std::string file = head + layout.table;
  // An offset past the end of what was written is left pointing there.
  if (offset <= file.size() + layout.pixels.size()) file.resize(offset, '\0');
  // When the offset is within reach, the resize pads with zeros or cuts the table, so the pixels
  // start exactly at the offset.
  return file + layout.pixels;
}

std::string Bytes(int count, int start = 1) {
  std::string s;
  // Bytes count up from `start`, so a byte read from the wrong place shows: Bytes(8, 100) is 100
  // to 107.
  for (int i = 0; i < count; ++i) s += static_cast<char>(start + i);
  return s;
}

std::string BlockText(const DibBlock& block, std::size_t from = 0, std::size_t count = SIZE_MAX) {
  // `from` must not exceed the block's size; count is capped at what is left.
  const std::size_t n = std::min(count, block.size() - from);
  return std::string(reinterpret_cast<const char*>(block.data()) + from, n);
}

// The 3 x 2 24-bit file with all its pixels, changed by `change`.
template <typename Change>
std::string WithPixels(Change change) {
  BmpLayout layout;
  // Two rows of 12 bytes each: 9 bytes of pixels and 3 of padding.
  layout.pixels = Bytes(24);
  change(layout);
  return MakeBmp(layout);
}

class BmpReaderTest : public ::testing::Test {
 protected:
  // Writes the file and reads it back. The same bytes read from memory must give the same answer
  // and picture.
  LoadResult Read(const std::string& bytes, DibImage& image,
                  std::uint64_t maxPixels = kDefaultMaxPixels) {
    MemoryByteSource memory(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    DibImage fromMemory;
    const LoadResult memoryResult = ReadBmpFile(memory, fromMemory, maxPixels);

    EXPECT_TRUE(drive_.WriteFile("p.bmp", bytes));
    // The file path's result is the one returned, once both paths are checked to agree on result,
    // header and pixels.
    const LoadResult result = ReadBmpFile(drive_.ProgramPath("p.bmp"), image, maxPixels);
    EXPECT_EQ(memoryResult, result);
    EXPECT_EQ(BlockText(fromMemory.header), BlockText(image.header));
    EXPECT_EQ(BlockText(fromMemory.pixels), BlockText(image.pixels));
    return result;
  }
  testkit::TempDrive drive_{'B'};
};

TEST_F(BmpReaderTest, CopiesA24BitFileAsItIs) {
  BmpLayout layout;
  layout.pixels = Bytes(24);
  DibImage image;
  ASSERT_EQ(Read(MakeBmp(layout), image), LoadResult::kLoaded);
  ASSERT_EQ(image.header.size(), 40u);
  EXPECT_EQ(image.Info().biSize, 40u);
  EXPECT_EQ(image.Info().biWidth, 3);
  EXPECT_EQ(image.Info().biHeight, 2);
  EXPECT_EQ(image.Info().biBitCount, 24);
  EXPECT_EQ(image.Info().biXPelsPerMeter, 2835);
  EXPECT_EQ(image.Info().biYPelsPerMeter, 1417);
  ASSERT_EQ(image.pixels.size(), 24u);  // two rows of 12: 9 pixel bytes, 3 fill bytes
  EXPECT_EQ(BlockText(image.pixels), layout.pixels);
}

TEST_F(BmpReaderTest, TakesTheFullColourTableWhateverTheColourCountSays) {
  BmpLayout layout;
  layout.width = 4;
  layout.height = 1;
  // At 8 bits the table is taken as 256 entries of 4 bytes, 1024 bytes, though the colour count
  // says 2.
  layout.bits = 8;
  layout.clrUsed = 2;
  layout.table = Bytes(8, 100);  // two entries, then the pixels follow at once
  layout.pixels = Bytes(4, 7);
  DibImage image;
  ASSERT_EQ(Read(MakeBmp(layout), image), LoadResult::kLoaded);
  ASSERT_EQ(image.header.size(), 40u + 1024u);
  EXPECT_EQ(image.Info().biClrUsed, 2u);
  // The table is whatever follows the info header; past the end of the file it is zero.
  EXPECT_EQ(BlockText(image.header, 40, 12), layout.table + layout.pixels);
  EXPECT_EQ(BlockText(image.header, 52), std::string(1024 - 12, '\0'));
  EXPECT_EQ(BlockText(image.pixels), layout.pixels);
}

TEST_F(BmpReaderTest, KeepsDepthRowOrderAndRowPadding) {
  // Rows are padded to 4 bytes. Three pixels at 16 bits are 6 bytes, padded to 8; 33 at 1 bit are
  // 5 bytes, padded to 8; 5 at 4 bits are 3 bytes, padded to 4. Tables hold 2 entries at 1 bit and
  // 16 at 4 bits, 4 bytes each.
  struct Case {
    std::int32_t width, height;
    std::uint16_t bits;
    std::size_t headerBytes, rowBytes;
  } cases[] = {
      {3, 2, 16, 40, 8},      // no table for 16 bits
      {2, 2, 32, 40, 8},      // nor for 32
      {3, -2, 24, 40, 12},    // stored downward: the sign stays
      {33, 3, 1, 40 + 8, 8},  // 1 bit, 33 wide: rows of 8 bytes
      {5, 1, 4, 40 + 64, 4},  // 4 bits: 16 entries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bits));
    BmpLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.bits = c.bits;
    // Filler table bytes, as many as the expected header block holds beyond 40.
    layout.table = std::string(c.headerBytes - 40, '\x11');
    // A negative height stores the rows downward; the row count is its magnitude.
    const std::size_t rows = c.height < 0 ? -c.height : c.height;
    layout.pixels = Bytes(static_cast<int>(c.rowBytes * rows), 30);
    DibImage image;
    ASSERT_EQ(Read(MakeBmp(layout), image), LoadResult::kLoaded);
    EXPECT_EQ(image.header.size(), c.headerBytes);
    EXPECT_EQ(image.Info().biHeight, c.height);
    EXPECT_EQ(image.RowBytes(), c.rowBytes);
    EXPECT_EQ(BlockText(image.pixels), layout.pixels);
  }
}

// A file that ends before its pixel rows do is damaged: it would otherwise cost the memory of a
// picture it does not hold (70 bytes declaring 16384 x 16384 x 32 bits asked for 1 GiB).
TEST_F(BmpReaderTest, AFileShorterThanItsPixelRowsIsRefusedAsCutShort) {
  // 16384 x 16384 is 268435456 pixels, 1 GiB at 4 bytes each, declared by a 54-byte header
  // followed by 16 pixel bytes.
  const std::string bomb = WithPixels(
      [](BmpLayout& s) { s.width = 16384, s.height = 16384, s.bits = 32, s.pixels = Bytes(16); });
  ASSERT_EQ(bomb.size(), 70u);
  const struct {
    const char* what;
    std::string file;
    std::uint64_t maxPixels;
    LoadResult result;
  } cases[] = {
      {"pixel offset past the end", WithPixels([](BmpLayout& s) { s.pixelOffset = 4000; }),
       kDefaultMaxPixels, LoadResult::kCutShort},
      {"14 of 24 pixel bytes missing", WithPixels([](BmpLayout& s) { s.pixels = Bytes(10); }),
       kDefaultMaxPixels, LoadResult::kCutShort},
      {"one byte missing", WithPixels([](BmpLayout& s) { s.pixels = Bytes(23); }),
       kDefaultMaxPixels, LoadResult::kCutShort},
      {"every byte there", WithPixels([](BmpLayout&) {}), kDefaultMaxPixels, LoadResult::kLoaded},
      {"70-byte bomb, within a raised limit", bomb, 300'000'000, LoadResult::kCutShort},
      {"70-byte bomb, default limit", bomb, kDefaultMaxPixels, LoadResult::kTooLarge},
  };
  // Under the default limit the bomb is refused by its size; only under the raised limit does the
  // length check decide.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DibImage image;
    EXPECT_EQ(Read(c.file, image, c.maxPixels), c.result);
    // A loaded result must come with a picture, and every other result with an empty image.
    EXPECT_EQ(image.IsEmpty(), !IsLoaded(c.result));
  }
}

// The pixel limit is checked from the header, before anything is allocated.
TEST_F(BmpReaderTest, APictureOverThePixelLimitIsRefusedAsTooLarge) {
  // 3 pixels wide, stored either way.
  const struct {
    std::int32_t height;
    std::uint64_t maxPixels;
    LoadResult result;
  } cases[] = {
      {2, 6, LoadResult::kLoaded},    {2, 5, LoadResult::kTooLarge}, {-2, 6, LoadResult::kLoaded},
      {-2, 5, LoadResult::kTooLarge}, {2, 1, LoadResult::kTooLarge},
  };
  // A 3 x 2 picture is 6 pixels, so a limit of 6 loads it while 5 or 1 refuses it; a downward
  // height counts the same as its magnitude.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " rows within " + std::to_string(c.maxPixels));
    const std::string file = WithPixels([&](BmpLayout& s) { s.height = c.height; });
    DibImage image;
    EXPECT_EQ(Read(file, image, c.maxPixels), c.result);
  }
}

TEST_F(BmpReaderTest, PlainBitFieldMasksAreTakenAsUncompressed) {
  struct Case {
    std::uint16_t bits;
    std::uint32_t red, green, blue;
    LoadResult result;
  } cases[] = {
      {32, 0xFF0000, 0xFF00, 0xFF, LoadResult::kLoaded},
      {16, 0x7C00, 0x03E0, 0x001F, LoadResult::kLoaded},
      // 5-6-5: the image would carry no masks to say so
      {16, 0xF800, 0x07E0, 0x001F, LoadResult::kNotThisFormat},
      {32, 0xFF, 0xFF00, 0xFF0000, LoadResult::kNotThisFormat},
  };
  // The last case swaps the red and blue masks, an order that uncompressed pixels do not have.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    BmpLayout layout;
    layout.bits = c.bits;
    // Compression 3 reads the red, green and blue masks from the 12 bytes after the info header.
    layout.compression = 3;
    layout.table = std::string(12, '\0');
    Put32(layout.table, 0, c.red);
    Put32(layout.table, 4, c.green);
    Put32(layout.table, 8, c.blue);
    // DibRowBytes gives the padded row: 12 bytes for 3 pixels at 32 bits, 8 at 16 bits.
    layout.pixels = Bytes(static_cast<int>(DibRowBytes(3, c.bits) * 2));
    DibImage image;
    EXPECT_EQ(Read(MakeBmp(layout), image), c.result);
    // 8-8-8 at 32 bits and 5-5-5 at 16 bits match the uncompressed layouts, so those files load
    // with compression set to 0 and the masks dropped from the header block.
    if (c.result == LoadResult::kLoaded) {
      EXPECT_EQ(image.Info().biCompression, 0u);
      EXPECT_EQ(image.header.size(), 40u);
      EXPECT_EQ(BlockText(image.pixels), layout.pixels);
    } else {
      EXPECT_TRUE(image.header.empty() && image.pixels.empty());
    }
  }
}

TEST_F(BmpReaderTest, LongerInfoHeadersKeepTheirFirstFortyBytesAndTheirTable) {
  BmpLayout layout;
  // A 124-byte info header keeps only its first 40 bytes, so the header block is 40 plus the 8
  // table bytes, 48.
  layout.infoSize = 124;
  layout.width = 2;
  layout.height = 1;
  layout.bits = 1;
  // Two entries for 1 bit, each stored as blue, green, red and a reserved byte, so entry 1 is blue
  // 4, green 5, red 6.
  layout.table = std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
  // One row of 4 bytes for 2 pixels; the first pixel's bit is set, so it uses entry 1.
  layout.pixels = std::string("\x80\0\0\0", 4);
  DibImage image;
  ASSERT_EQ(Read(MakeBmp(layout), image), LoadResult::kLoaded);
  ASSERT_EQ(image.header.size(), 48u);
  EXPECT_EQ(image.Info().biSize, 40u);  // the block holds no more than 40 bytes of header
  EXPECT_EQ(image.Info().biWidth, 2);
  EXPECT_EQ(BlockText(image.header, 40), layout.table);
  EXPECT_EQ(image.ColorTable()[1].red, 6);
}

TEST_F(BmpReaderTest, RefusesWhatItCannotTakeWithAReasonAndNothingAllocated) {
  // A case expects kNotThisFormat unless it names another result.
  constexpr LoadResult kNot = LoadResult::kNotThisFormat;
  constexpr LoadResult kLarge = LoadResult::kTooLarge;
  // 53 bytes is one short of the 14 + 40 header bytes. 20000 x 20000 is 400 million pixels, and
  // INT32_MIN has no positive int32 counterpart. INT32_MAX pixels at 4 bytes need a row of over 8
  // GB, and 65536 rows of 65536 bytes make 2^32 bytes, one past what 32 bits hold.
  struct Case {
    const char* what;
    std::string file;
    LoadResult result = kNot;
  } cases[] = {
      {"shorter than its headers", MakeBmp(BmpLayout{}).substr(0, 53)},
      {"empty", ""},
      {"signature not BM", WithPixels([](BmpLayout& s) { s.signature = "MB"; })},
      {"depth 0", WithPixels([](BmpLayout& s) { s.bits = 0; })},
      {"depth 2", WithPixels([](BmpLayout& s) { s.bits = 2; })},
      {"depth 15", WithPixels([](BmpLayout& s) { s.bits = 15; })},
      {"depth 64", WithPixels([](BmpLayout& s) { s.bits = 64; })},
      {"run-length 8", WithPixels([](BmpLayout& s) { s.bits = 8, s.compression = 1; })},
      {"run-length 4", WithPixels([](BmpLayout& s) { s.bits = 4, s.compression = 2; })},
      {"bit fields at 24 bits", WithPixels([](BmpLayout& s) { s.compression = 3; })},
      {"embedded JPEG", WithPixels([](BmpLayout& s) { s.compression = 4; })},
      {"OS/2 header", WithPixels([](BmpLayout& s) { s.infoSize = 12; })},
      {"width 0", WithPixels([](BmpLayout& s) { s.width = 0; })},
      {"negative width", WithPixels([](BmpLayout& s) { s.width = -3; })},
      {"height 0", WithPixels([](BmpLayout& s) { s.height = 0; })},
      {"height INT32_MIN", WithPixels([](BmpLayout& s) { s.height = INT32_MIN; })},
      {"pixel block past the limit",
       WithPixels([](BmpLayout& s) { s.width = 20000, s.height = 20000; }), kLarge},
      {"row size past 32 bits", WithPixels([](BmpLayout& s) { s.width = INT32_MAX, s.bits = 32; }),
       kLarge},
      {"rows times height past 32 bits",
       WithPixels([](BmpLayout& s) { s.width = 65536, s.height = -65536, s.bits = 8; }), kLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DibImage image;
    EXPECT_EQ(Read(c.file, image), c.result);
    // Both blocks stay empty for every refused file, so nothing was allocated.
    EXPECT_TRUE(image.header.empty());
    EXPECT_TRUE(image.pixels.empty());
  }
}

TEST_F(BmpReaderTest, AMissingFileCannotBeOpened) {
  DibImage image;
  EXPECT_EQ(ReadBmpFile(drive_.ProgramPath("absent.bmp"), image), LoadResult::kCannotOpen);
  EXPECT_EQ(ReadBmpFile(drive_.ProgramPath(), image), LoadResult::kCannotOpen);  // a folder
  EXPECT_TRUE(image.IsEmpty());
}

TEST_F(BmpReaderTest, InfoReadsTheHeadersOnly) {
  BmpLayout layout;
  layout.height = -2;
  layout.bits = 8;
  layout.signature = "XY";  // the info reader does not look at it
  ASSERT_TRUE(drive_.WriteFile("i.bmp", MakeBmp(layout)));
  PictureInfoRecord record;
  // The text block holds bytes beforehand, and the reader must leave it empty.
  record.text = DibBlock::Allocate(8);
  // ReadBmpInfo returns 1 when it reads the headers and 0 otherwise.
  ASSERT_EQ(ReadBmpInfo(drive_.ProgramPath("i.bmp"), record), 1);
  EXPECT_EQ(record.left, 0);
  EXPECT_EQ(record.top, 0);
  EXPECT_EQ(record.width, 3);
  // The height keeps its sign, as stored in the file.
  EXPECT_EQ(record.height, -2);
  EXPECT_EQ(record.xDensity, 2835);
  EXPECT_EQ(record.yDensity, 1417);
  EXPECT_EQ(record.bitDepth, 8);
  EXPECT_TRUE(record.text.empty());

  BmpLayout twoPlanes;
  // A plane count other than 1 makes the info reader return 0.
  twoPlanes.planes = 2;
  ASSERT_TRUE(drive_.WriteFile("planes.bmp", MakeBmp(twoPlanes)));
  // 40 bytes end before the 54 bytes of file and info header.
  ASSERT_TRUE(drive_.WriteFile("short.bmp", MakeBmp(BmpLayout{}).substr(0, 40)));
  EXPECT_EQ(ReadBmpInfo(drive_.ProgramPath("planes.bmp"), record), 0);
  EXPECT_EQ(ReadBmpInfo(drive_.ProgramPath("short.bmp"), record), 0);
  EXPECT_EQ(ReadBmpInfo(drive_.ProgramPath("absent.bmp"), record), 0);
}

}  // namespace
}  // namespace zel
