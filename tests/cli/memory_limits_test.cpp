// What small hostile files and many pictures at once cost zelresize-cli, measured as the peak
// resident memory of the program's own process.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "tests/cli/cli_runner.h"
#include "tests/cli/peaks_tell_memory.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1024;  // in KiB, as peakKiB counts

std::uint8_t Pattern(int x, int y, int c) {
  return static_cast<std::uint8_t>((x * 7 + y * 13 + c * 61 + (x * y) % 17) & 0xFF);
}

// The stream with its frame header declaring `side` x `side` instead.
std::string Declaring(std::string jpeg, int side) {
  std::size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) sof = jpeg.find("\xFF\xC2");
  const char size[] = {static_cast<char>(side >> 8), static_cast<char>(side & 0xFF),
                       static_cast<char>(side >> 8), static_cast<char>(side & 0xFF)};
  jpeg.replace(sof + 5, 4, size, 4);
  return jpeg;
}

// A progressive stream with its last scan repeated `times` more.
std::string WithScansRepeated(const std::string& progressive, int times) {
  const std::size_t lastScan = progressive.rfind("\xFF\xDA");
  const std::size_t end = progressive.size() - 2;
  std::string stream = progressive.substr(0, end);
  for (int i = 0; i < times; ++i) stream += progressive.substr(lastScan, end - lastScan);
  return stream + "\xFF\xD9";
}

std::string PngChunk(const char* type, const std::string& body) {
  std::string chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(body.size() >> shift);
  const std::string typed = type + body;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
  chunk += typed;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(crc >> shift);
  return chunk;
}

// An RGBA PNG of `side` x `side` transparent pixels: deflate holds its rows in a thousandth of
// their size. With `rowsStored` below the side, the data holds only that many rows.
std::string TransparentPng(std::uint32_t side, std::uint32_t rowsStored) {
  std::string raw(std::size_t{rowsStored} * (1 + 4 * std::size_t{side}), '\0');
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  std::string idat(packed, '\0');
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(idat.data()), &packed,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9),
      Z_OK);
  idat.resize(packed);
  std::string ihdr;
  for (int i = 0; i < 2; ++i) {
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>(side >> shift);
  }
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, not interlaced
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) +
         PngChunk("IEND", "");
}

// A GIF whose screen is `side` x `side`, holding one pixel; 35 bytes.
std::string OnePixelOnAHugeScreen(int side) {
  const char s0 = static_cast<char>(side & 0xFF), s1 = static_cast<char>(side >> 8);
  return std::string("GIF89a") + s0 + s1 + s0 + s1 +
         std::string("\0\0\0\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B\0\0\0\0\0\0", 25);
}

// A GIF whose one frame declares `side` x `side` and holds one pixel's data.
std::string AHugeFrameOfOnePixel(int side) {
  const char s0 = static_cast<char>(side & 0xFF), s1 = static_cast<char>(side >> 8);
  return std::string("GIF89a\x01\0\x01\0\0\0\0\x2C\0\0\0\0", 16) + s0 + s1 + s0 + s1 +
         std::string("\0\x02\x02\x44\x01\0\x3B", 7);
}

class MemoryLimitsTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive_{'C'};

  test::CliRun Cli(std::vector<std::string> args) {
    return test::RunCliOn(drive_, std::move(args));
  }
};

// Small files declaring 16000 x 16000, within the pixel limit, once cost 1 to 2.3 GB each. Each is
// now refused from its header, or read as the little it holds, for a few dozen megabytes.
TEST_F(MemoryLimitsTest, SmallFilesDeclaringHugePicturesCostLittle) {
  constexpr std::uint64_t kSmall = 100 * kMiB;
  const std::string progressive = testing::EncodeJpeg(16, 16, testing::JpegKind::Colour, Pattern,
                                                      {.quality = 90, .progressive = true});
  const std::string baseline =
      testing::EncodeJpeg(16, 16, testing::JpegKind::Colour, Pattern, {.quality = 90});
  const struct {
    const char* what;
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    int status;
    const char* said;  // on stderr
  } cases[] = {
      {"progressive 4:4:4",
       "p.jpg",
       Declaring(progressive, 16000),
       {},
       1,
       "ends before its pixels do"},
      {"progressive 4:4:4, turned",
       "p.jpg",
       Declaring(progressive, 16000),
       {"--transform", "1"},
       1,
       "ends before its pixels do"},
      {"baseline, turned",
       "b.jpg",
       Declaring(baseline, 16000),
       {"--transform", "3"},
       1,
       "ends before its pixels do"},
      {"hundreds of scans",
       "s.jpg",
       Declaring(WithScansRepeated(progressive, 500), 16000),
       {},
       1,
       "ends before its pixels do"},
      {"GIF screen", "g.gif", OnePixelOnAHugeScreen(16000), {"--width", "100"}, 0, ""},
      {"GIF frame", "f.gif", AHugeFrameOfOnePixel(16000), {}, 1, "damaged"},
      {"PNG of a few rows", "r.png", TransparentPng(16000, 40), {}, 1, "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(drive_.WriteFile(c.name, c.bytes));
    std::vector<std::string> args = {"picture", std::string("C:\\") + c.name, "C:\\o.bmp"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliRun run = Cli(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    if (test::kPeaksTellMemory) {
      EXPECT_LT(run.peakKiB, kSmall);
    }
    EXPECT_EQ(drive_.Exists("o.bmp"), c.status == 0);
    fs::remove(drive_.HostPath("o.bmp"));
  }
}

// Far more scans than an encoder writes are refused, even in a small picture.
TEST_F(MemoryLimitsTest, AJpegOfHundredsOfScansIsRefused) {
  const std::string progressive = testing::EncodeJpeg(256, 256, testing::JpegKind::Colour, Pattern,
                                                      {.quality = 90, .progressive = true});
  ASSERT_TRUE(drive_.WriteFile("s.jpg", WithScansRepeated(progressive, 150)));
  const test::CliRun run = Cli({"picture", "C:\\s.jpg", "C:\\o.bmp"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("s.jpg: could not be read: the picture is damaged"), std::string::npos)
      << run.err;
  EXPECT_FALSE(drive_.Exists("o.bmp"));
}

// A PNG is streamed from the plug-in through the resampler, as a JPEG is: neither its samples
// nor its 24-bit picture (46 MB here) is ever held whole, reduced or at its own size.
TEST_F(MemoryLimitsTest, APngIsNeverHeldWhole) {
  ASSERT_TRUE(drive_.WriteFile("t.png", TransparentPng(4000, 4000)));
  constexpr std::uint64_t kPicture = 4000 * 4000 * 3 / 1024;
  for (const char* percent : {"25", "100"}) {
    SCOPED_TRACE(percent);
    fs::remove(drive_.HostPath("o.jpg"));
    const test::CliRun run = Cli({"picture", "C:\\t.png", "C:\\o.jpg", "--unit", "percent",
                                  "--width", percent, "--height", percent});
    EXPECT_EQ(run.status, 0) << run.err;
    if (test::kPeaksTellMemory) {
      EXPECT_LT(run.peakKiB, kPicture / 2);
    }
  }
}

// A JPEG with a hole (the first half of a photo, then its end marker) is written with what it
// holds, exit 0, and the summary names it damaged, as it names a file cut short.
TEST_F(MemoryLimitsTest, AJpegWithAHoleIsWrittenAndNamedDamaged) {
  const std::string jpeg = testing::EncodeJpeg(64, 48, testing::JpegKind::Colour, Pattern);
  ASSERT_TRUE(drive_.WriteFile("hole.jpg", jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9"));
  ASSERT_TRUE(drive_.WriteFile("whole.jpg", jpeg));
  ZelPictureDocument album;
  for (const char* name : {"C:\\whole.jpg", "C:\\hole.jpg"}) {
    ASSERT_NE(album.AddItem(name), ZelDocument::kNoItem);
  }
  ASSERT_EQ(album.Save(std::string_view("C:\\a.zel")), AlbumResult::kDone);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(drive_.HostPath("out"));
    const test::CliRun run =
        Cli({"resize", "C:\\a.zel", "--out", "C:\\out", "--yes", "--jobs", jobs});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(drive_.Exists("out\\OutGrp00001.jpg"));
    EXPECT_NE(run.err.find("picture 2 (C:\\hole.jpg) was written, but the file is damaged"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("picture 1"), std::string::npos) << run.err;
  }
  const test::CliRun one = Cli({"picture", "C:\\hole.jpg", "C:\\o.bmp"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.err.find("hole.jpg: the file is damaged"), std::string::npos) << one.err;
}

// Eight progressive pictures, each holding about 30 MB of coefficients while it is decoded,
// made with --jobs 8: the budget lets in only what fits, and the files are those of --jobs 1.
TEST_F(MemoryLimitsTest, PicturesMadeAtOnceStayWithinTheMemoryBudget) {
  const std::string picture = testing::EncodeJpeg(3000, 3000, testing::JpegKind::Colour, Pattern,
                                                  {.quality = 50, .progressive = true});
  ASSERT_TRUE(drive_.WriteFile("p.jpg", picture));
  ZelPictureDocument album;
  for (int i = 0; i < 8; ++i) ASSERT_NE(album.AddItem("C:\\p.jpg"), ZelDocument::kNoItem);
  ASSERT_EQ(album.Save(std::string_view("C:\\a.zel")), AlbumResult::kDone);
  const auto resize = [&](std::vector<std::string> more,
                          std::map<std::string, std::string>& files) {
    fs::remove_all(drive_.HostPath("out"));
    std::vector<std::string> args = {"resize", "C:\\a.zel", "--out", "C:\\out", "--yes"};
    args.insert(args.end(), more.begin(), more.end());
    const test::CliRun run = Cli(args);
    for (const auto& entry : fs::directory_iterator(drive_.HostPath("out"))) {
      const std::string name = entry.path().filename().string();
      files[name] = drive_.ReadFile("out\\" + name).value_or("");
    }
    return run;
  };
  std::map<std::string, std::string> one, budgeted;
  const test::CliRun alone = resize({"--jobs", "1"}, one);
  ASSERT_EQ(alone.status, 0) << alone.err;
  const test::CliRun many = resize({"--jobs", "8", "--max-memory", "100M"}, budgeted);
  EXPECT_EQ(many.status, 0) << many.err;
  EXPECT_TRUE(budgeted == one);
  // Eight at once would hold four times that; the program's own memory is a few megabytes.
  if (test::kPeaksTellMemory) {
    EXPECT_LT(many.peakKiB, 110 * kMiB);
  }
  // Below the cost of one picture, each is made alone.
  std::map<std::string, std::string> small;
  const test::CliRun tight = resize({"--jobs", "8", "--max-memory", "64M"}, small);
  EXPECT_EQ(tight.status, 0) << tight.err;
  EXPECT_TRUE(small == one);
  if (test::kPeaksTellMemory) {
    EXPECT_LT(tight.peakKiB, alone.peakKiB + 10 * kMiB);
  }
}

TEST_F(MemoryLimitsTest, TheBudgetIsASizeWithAUnit) {
  ASSERT_TRUE(drive_.WriteFile("p.jpg", testing::FlatJpeg(16, 16, testing::JpegKind::Grey, 9)));
  for (const char* size : {"512M", "2g", "1T", "67108864"}) {
    const test::CliRun run =
        Cli({"resize", "C:\\p.jpg", "--out", "C:\\out", "--yes", "--max-memory", size});
    EXPECT_EQ(run.status, 0) << size << ": " << run.err;
  }
  for (const char* size : {"", "100", "63M", "1.5G", "2GB", "M", "-1G", "99999999999999999999T"}) {
    const test::CliRun run =
        Cli({"resize", "C:\\p.jpg", "--out", "C:\\out", "--yes", "--max-memory", size});
    EXPECT_EQ(run.status, 2) << size;
    EXPECT_NE(run.err.find("--max-memory"), std::string::npos) << size << ": " << run.err;
  }
  const test::CliRun help = Cli({"resize", "--help"});
  EXPECT_NE(help.out.find("--max-memory SIZE"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace zel
