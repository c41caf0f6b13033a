/*
 * Tests the BMP path of WritePictureFile by comparing written files byte for byte with headers
 * built by hand through Le32, and by reading them back with ReadBmpFile. Pictures come from
 * MakeDib and Numbered, whose counting pixel bytes make a swapped or shifted row show up in a
 * comparison. Each test writes into a TempDrive mapped as drive W, naming files through Path and
 * checking them through Written or Exists. The cases cover both row orders, the colour table at
 * each depth, a short table, replacing a file, refused pictures and system errors reported through
 * WriteOutcome.
 */
#include "imageout/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imagein/bmp_reader.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// The four bytes of v lowest first, as BMP header fields are stored; Le32(78) gives 0x4E and three
// zero bytes.
std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// A picture whose pixel bytes count up from `start`, so that every row is told apart.
DibImage Numbered(std::int32_t width, std::int32_t height, std::uint16_t bits, int start = 1) {
  DibImage image = MakeDib(width, height, bits, StandardColorEntries(bits));
  // The cast wraps values at 256, so only a block longer than 256 bytes repeats itself.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels.data()[i] = static_cast<std::uint8_t>(start + i);
  }
  return image;
}

// The pixel block as a string, so it can be compared with a slice of a written file.
std::string PixelText(const DibImage& image) {
  return std::string(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
}

constexpr OutputFormat kBmp = OutputFormat::kBmp;
constexpr WriteResult kWritten = WriteResult::kWritten;

class BmpWriterTest : public ::testing::Test {
 protected:
  // Path names a file on the test drive in the form the writer takes; Written reads it back and
  // gives an empty string when it cannot be read.
  std::string Path(const std::string& name) const { return drive_.ProgramPath(name); }
  std::string Written(const std::string& name) const { return drive_.ReadFile(name).value_or(""); }
  testkit::TempDrive drive_{'W'};
};

TEST_F(BmpWriterTest, WritesTheSeventyEightByteFileOfAThreeByTwoPicture) {
  DibImage picture = Numbered(3, 2, 24);
  // Three 24-bit pixels fill 9 bytes of a 12-byte row, so bytes 9 to 11 of each row are padding;
  // clearing them lets the expected file take the pixel block as it stands.
  for (int row = 0; row < 2; ++row) {  // the fill bytes of a picture are zero
    std::memset(picture.pixels.data() + row * 12 + 9, 0, 3);
  }
  picture.Info().biXPelsPerMeter = 2835;
  const std::string before = PixelText(picture);
  ASSERT_EQ(WritePictureFile(kBmp, Path("a.bmp"), nullptr, 0, picture), kWritten);

  // File header: the signature, file size 78 (14 + 40 header bytes + two rows of 12), two reserved
  // words of zero, and pixel data at offset 54.
  std::string expected = "BM" + Le32(78) + Le32(0) + Le32(54);
  // Info header: size 40, width 3, height 2, one plane and 24 bits, no compression, image size 0,
  // the resolution set above, then zero vertical resolution and colour counts.
  expected += Le32(40) + Le32(3) + Le32(2) + std::string("\x01\x00\x18\x00", 4) + Le32(0) +
              Le32(0) + Le32(2835) + Le32(0) + Le32(0) + Le32(0);
  expected += before;  // the rows in the order they lie in memory
  EXPECT_EQ(Written("a.bmp"), expected);

  // The downward twin: the same picture with its rows stored the other way round.
  DibImage twin = MakeDib(3, -2, 24, 0);
  twin.Info().biXPelsPerMeter = 2835;
  // Row 1 of the upward picture is its top line, so it becomes row 0 of the downward twin, and row
  // 0 becomes row 1.
  std::memcpy(twin.pixels.data(), picture.pixels.data() + 12, 12);
  std::memcpy(twin.pixels.data() + 12, picture.pixels.data(), 12);
  const std::string twinBefore = PixelText(twin);
  ASSERT_EQ(WritePictureFile(kBmp, Path("b.bmp"), nullptr, 0, twin), kWritten);
  // The same bytes as the upward file: rows go out bottom-up under a positive height whichever way
  // the source lies.
  EXPECT_EQ(Written("b.bmp"), expected);
  EXPECT_EQ(PixelText(twin), twinBefore);  // the caller's rows were not reordered
  EXPECT_EQ(twin.Info().biHeight, -2);
}

TEST_F(BmpWriterTest, PixelOffsetAndColourTableFollowTheDepth) {
  struct Case {
    std::uint16_t bits;
    std::uint32_t pixelOffset;
  } cases[] = {{8, 1078}, {4, 118}, {1, 62}, {16, 54}, {24, 54}, {32, 54}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    DibImage picture = Numbered(5, 3, c.bits);
    picture.Info().biClrUsed = 2;  // the whole table is written whatever this says
    const std::uint32_t entries = StandardColorEntries(c.bits);
    for (std::uint32_t i = 0; i < entries; ++i) {
      picture.ColorTable()[i] = RgbQuad{static_cast<std::uint8_t>(i), 7, 9, 0};
    }
    ASSERT_EQ(WritePictureFile(kBmp, Path("d.bmp"), nullptr, 0, picture), kWritten);
    const std::string file = Written("d.bmp");
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(picture.pixels.size());
    ASSERT_EQ(file.size(), c.pixelOffset + imageBytes);
    // Offset 2 holds the file size, offset 10 the pixel offset and offset 46 biClrUsed (14 + 32
    // into the info header); the table starts at 54.
    EXPECT_EQ(file.substr(2, 4), Le32(c.pixelOffset + imageBytes));
    EXPECT_EQ(file.substr(10, 4), Le32(c.pixelOffset));
    EXPECT_EQ(file.substr(46, 4), Le32(2));  // biClrUsed as given
    EXPECT_EQ(file.substr(54, 4 * entries),
              std::string(reinterpret_cast<const char*>(picture.ColorTable()), 4 * entries));
    EXPECT_EQ(file.substr(c.pixelOffset), PixelText(picture));

    // What is written reads back as the same picture.
    DibImage back;
    ASSERT_EQ(ReadBmpFile(Path("d.bmp"), back), LoadResult::kLoaded);
    // The reader must return the whole header block, colour table included, unchanged.
    EXPECT_EQ(back.header.size(), picture.header.size());
    EXPECT_EQ(0, std::memcmp(back.header.data(), picture.header.data(), picture.header.size()));
    EXPECT_EQ(PixelText(back), PixelText(picture));
  }
}

TEST_F(BmpWriterTest, AColourTableShorterThanTheDepthIsFilledWithZeros) {
  // A plug-in may hand over a header block with only the colours it uses.
  DibImage picture = Numbered(4, 1, 8);
  // A 48-byte header: the 40-byte info header and two colour entries, where an 8-bit picture would
  // have 256.
  picture.header = DibBlock::Allocate(40 + 2 * 4);
  picture.Info() = BitmapInfoHeader{};
  picture.Info().biWidth = 4;
  picture.Info().biHeight = 1;
  picture.Info().biBitCount = 8;
  picture.Info().biClrUsed = 2;
  std::memset(picture.header.data() + 40, 0xAB, 8);
  ASSERT_EQ(WritePictureFile(kBmp, Path("p.bmp"), nullptr, 0, picture), kWritten);
  const std::string file = Written("p.bmp");
  // The pixel offset stays 1078 as for a full table, plus one 4-byte row of four 8-bit pixels.
  ASSERT_EQ(file.size(), 1078u + 4u);
  EXPECT_EQ(file.substr(54, 8), std::string(8, '\xAB'));
  // The 254 missing entries, 1016 bytes, are written as zeros up to the pixel data.
  EXPECT_EQ(file.substr(62, 1016), std::string(1016, '\0'));
}

TEST_F(BmpWriterTest, ReplacesAnExistingFileCompletely) {
  ASSERT_TRUE(drive_.WriteFile("r.bmp", std::string(5000, 'x')));
  ASSERT_EQ(WritePictureFile(kBmp, Path("r.bmp"), nullptr, 0, Numbered(3, 2, 24)), kWritten);
  // 78 bytes, not 5000: the old contents are truncated, not overwritten in place.
  EXPECT_EQ(Written("r.bmp").size(), 78u);
}

TEST_F(BmpWriterTest, RefusesPicturesItCannotWrite) {
  DibImage shortPixels = Numbered(3, 2, 24);
  // Three 24-bit pixels take a 12-byte row, so two rows need 24 bytes.
  shortPixels.pixels = DibBlock::Allocate(20);  // two rows need 24 bytes
  EXPECT_EQ(WritePictureFile(kBmp, Path("s.bmp"), nullptr, 0, shortPixels),
            WriteResult::kUnsupportedPicture);
  EXPECT_EQ(WritePictureFile(OutputFormat::kJpeg, Path("s.jpg"), nullptr, 0, shortPixels),
            WriteResult::kUnsupportedPicture);
  // A refused picture leaves no file behind, in either format.
  EXPECT_FALSE(drive_.Exists("s.bmp"));
  EXPECT_FALSE(drive_.Exists("s.jpg"));
  // A default DibImage, with no header and no pixels, is refused too.
  EXPECT_EQ(WritePictureFile(kBmp, Path("e.bmp"), nullptr, 0, DibImage{}),
            WriteResult::kUnsupportedPicture);
}

// A failed write says why in the system's own words.
TEST_F(BmpWriterTest, AFailedWriteIsReportedAsAFailureWithTheSystemsReason) {
  const WriteOutcome missing =
      WritePictureFile(kBmp, Path("no\\such\\folder\\x.bmp"), nullptr, 0, Numbered(3, 2, 24));
  EXPECT_EQ(missing.result, WriteResult::kCannotCreate);
  EXPECT_EQ(platform::SystemErrorText(missing.systemError), "No such file or directory");
  // A full disk: every write fails.
  ASSERT_EQ(platform::MapDrive('Q', "/dev"), 1);
  // Read before the write, so that the drive is unmapped on the next lines whether or not the test
  // is then skipped.
  const bool haveFullDevice = platform::GetAttributes("Q:\\full") != platform::kInvalidAttributes;
  const WriteOutcome full = WritePictureFile(kBmp, "Q:\\full", nullptr, 0, Numbered(300, 300, 24));
  platform::UnmapDrive('Q');
  if (!haveFullDevice) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(full.result, WriteResult::kWriteFailed);
  EXPECT_EQ(platform::SystemErrorText(full.systemError), "No space left on device");
}

}  // namespace
}  // namespace zel
