// zelresize-cli picture run as a separate program on pictures in a temporary drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "imageproc/resample.h"
#include "imageproc/transform.h"
#include "tests/cli/cli_runner.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"
#include "tests/testkit/unusual_entries.h"

namespace zel {
namespace {

// The file form of a 24-bit picture: file header, 40-byte header, rows as stored.
std::string BmpBytes(const DibImage& image) {
  std::string bytes(54, '\0');
  const std::uint32_t size = static_cast<std::uint32_t>(54 + image.pixels.size());
  bytes[0] = 'B';
  bytes[1] = 'M';
  std::memcpy(&bytes[2], &size, 4);
  const std::uint32_t offset = 54;
  std::memcpy(&bytes[10], &offset, 4);
  std::memcpy(&bytes[14], image.header.data(), 40);
  bytes.append(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
  return bytes;
}

// A written BMP file back as a picture (its pixel offset and header as stored).
DibImage FromBmp(const std::string& bytes) {
  if (bytes.size() < 54) return {};
  std::uint32_t offset;
  std::memcpy(&offset, &bytes[10], 4);
  BitmapInfoHeader h;
  std::memcpy(&h, &bytes[14], 40);
  DibImage image = MakeDib(h.biWidth, h.biHeight, h.biBitCount, 0);
  if (image.IsEmpty() || offset + image.pixels.size() > bytes.size()) return {};
  std::memcpy(image.pixels.data(), &bytes[offset], image.pixels.size());
  return image;
}

bool SamePixels(const DibImage& a, const DibImage& b) {
  if (a.Width() != b.Width() || a.AbsHeight() != b.AbsHeight()) return false;
  const std::size_t data = 3 * static_cast<std::size_t>(a.Width());
  for (std::uint32_t y = 0; y < a.AbsHeight(); ++y) {
    if (std::memcmp(a.LineFromTop(y), b.LineFromTop(y), data) != 0) return false;
  }
  return true;
}

class PictureCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(5);
    source_ = MakeDib(9, -6, 24, 0);  // stored downward, as the JPEG reader delivers
    for (std::size_t k = 0; k < source_.pixels.size(); ++k) {
      source_.pixels.data()[k] = static_cast<std::uint8_t>(rng());
    }
    ASSERT_TRUE(drive_.WriteFile("in.bmp", BmpBytes(source_)));
  }

  test::CliRun Cli(std::vector<std::string> args) {
    return test::RunCliOn(drive_, std::move(args));
  }

  DibImage Written(std::string_view name) const {
    return FromBmp(drive_.ReadFile(name).value_or(""));
  }

  testkit::TempDrive drive_{'C'};
  DibImage source_;
};

TEST_F(PictureCommandTest, ResizesWithTheChosenMethodExactlyAsTheEngine) {
  for (auto [method, code] : {std::pair{"nearest", 0}, std::pair{"bilinear", 1},
                              std::pair{"cubic", 2}, std::pair{"lanczos3", 3}}) {
    const test::CliRun run =
        Cli({"picture", "C:\\in.bmp", "C:\\out.bmp", "--unit", "dots", "--width", "4", "--height",
             "13", "--no-keep-aspect", "--method", method, "--yes"});
    ASSERT_EQ(run.status, 0) << run.err;
    DibImage expected = MakeDib(4, 13, 24, 0);
    ASSERT_EQ(ResampleDib(source_.Info(), source_.pixels.data(), expected.Info(),
                          expected.pixels.data(), code, NoProgress, 0),
              1);
    EXPECT_TRUE(SamePixels(Written("out.bmp"), expected)) << method;
  }
}

TEST_F(PictureCommandTest, SameSizeCopiesAndTransformTurnsFirst) {
  ASSERT_EQ(Cli({"picture", "C:\\in.bmp", "C:\\same.BMP", "--width", "100"}).status, 0);
  EXPECT_TRUE(SamePixels(Written("same.BMP"), source_));

  // Turned clockwise, 9 x 6 becomes 6 x 9, then 100 percent of that.
  ASSERT_EQ(
      Cli({"picture", "C:\\in.bmp", "C:\\turned.bmp", "--width", "100", "--transform", "1"}).status,
      0);
  DibImage turned = MakeDib(9, -6, 24, 0);
  std::memcpy(turned.pixels.data(), source_.pixels.data(), source_.pixels.size());
  ASSERT_EQ(RotateDibClockwise(turned), 1);
  EXPECT_TRUE(SamePixels(Written("turned.bmp"), turned));
}

TEST_F(PictureCommandTest, QualityAndSmoothingReachTheJpegFile) {
  struct Case {
    std::vector<std::string> options;
    JpegWriteOptions expected;
  } cases[] = {
      {{"--quality", "30", "--smoothing", "20"}, {30, 20}},
      {{"--quality", "95", "--smoothing", "0"}, {95, 0}},
      // The command line does not blur by default, unlike the desktop program's 80.
      {{}, {80, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"picture", "C:\\in.bmp", "C:\\out.JPG", "--width", "100",
                                     "--yes"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Cli(args).status, 0);
    ASSERT_EQ(WritePictureFile(OutputFormat::kJpeg, drive_.ProgramPath("direct.jpg"), nullptr, 0,
                               source_, {c.expected.quality, c.expected.smoothing}),
              WriteResult::kWritten);
    EXPECT_EQ(drive_.ReadFile("out.JPG"), drive_.ReadFile("direct.jpg")) << c.expected.quality;
  }
}

TEST_F(PictureCommandTest, ReadsPngThroughThePlugInBesideTheProgram) {
  const std::string png = test::Slurp(ZEL_SAMPLE_DIR "/sunset.png");
  ASSERT_FALSE(png.empty());
  ASSERT_TRUE(drive_.WriteFile("sunset.png", png));
  const test::CliRun run = Cli({"picture", "C:\\sunset.png", "C:\\small.bmp"});
  ASSERT_EQ(run.status, 0) << run.err;
  const DibImage written = Written("small.bmp");
  EXPECT_EQ(written.Width(), 80);
  EXPECT_EQ(written.AbsHeight(), 60u);
}

TEST_F(PictureCommandTest, FailuresAndUsageErrors) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"missing picture", {"picture", "C:\\none.bmp", "C:\\o.bmp"}, 1},
      {"target of 0 pixels", {"picture", "C:\\in.bmp", "C:\\o.bmp", "--width", "1"}, 1},
      {"target too large", {"picture", "C:\\in.bmp", "C:\\o.bmp", "--width", "4000000000"}, 1},
      {"output folder missing", {"picture", "C:\\in.bmp", "C:\\no\\such\\o.bmp"}, 1},
      {"unknown output format", {"picture", "C:\\in.bmp", "C:\\o.gif"}, 2},
      {"format option", {"picture", "C:\\in.bmp", "C:\\o.bmp", "--format", "bmp"}, 2},
      {"unknown method", {"picture", "C:\\in.bmp", "C:\\o.bmp", "--method", "sharp"}, 2},
      {"negative width", {"picture", "C:\\in.bmp", "C:\\o.bmp", "--width", "-3"}, 2},
      {"missing output", {"picture", "C:\\in.bmp"}, 2},
      {"limit of 0", {"picture", "C:\\in.bmp", "C:\\o.bmp", "--max-megapixels", "0"}, 2},
      {"limit not a number", {"picture", "C:\\in.bmp", "C:\\o.bmp", "--max-megapixels", "x"}, 2},
  };
  for (const Case& c : cases) {
    const test::CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_FALSE(run.err.empty()) << c.what;
    EXPECT_FALSE(drive_.Exists("o.bmp")) << c.what;
  }
}

// The file form of a picture that declares its size and holds almost nothing of it.
std::string BombBmp() {
  DibImage header = MakeDib(1, 1, 32, 0);
  header.Info().biWidth = 16384;
  header.Info().biHeight = 16384;
  std::string bytes = BmpBytes(header);
  bytes.resize(70);
  return bytes;
}

std::string BombJpeg() {
  std::string jpeg =
      testing::EncodeJpeg(16, 16, testing::JpegKind::Colour,
                          [](int x, int y, int c) { return (x * 7 + y * 3 + c) & 255; },
                          {.quality = 90, .progressive = true});
  jpeg.replace(jpeg.find("\xFF\xC2") + 5, 4, "\x49\xE6\x49\xE6");  // 18918 x 18918
  return jpeg;
}

// A GIF whose one frame declares 18000 x 18000, holding one pixel.
std::string BombGif() {
  return std::string(
      "GIF89a\x01\0\x01\0\0\0\0"
      "\x2C\0\0\0\0\x50\x46\x50\x46\0"
      "\x02\x02\x44\x01\0\x3B\0\0\0\0\0\0",
      35);
}

// Tiny files that once cost gigabytes are refused from their headers: quickly, with little
// memory, and saying why.
TEST_F(PictureCommandTest, TinyFilesDeclaringHugePicturesAreRefusedWithLittleMemory) {
  constexpr std::uint64_t kSmallKiB = 200 * 1024;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    const char* reason;
  } cases[] = {
      {"bomb.bmp", BombBmp(), {}, "more pixels than allowed"},
      {"bomb.bmp", BombBmp(), {"--max-megapixels", "300"}, "ends before its pixels do"},
      {"bomb.jpg", BombJpeg(), {}, "more pixels than allowed"},
      {"bomb.gif", BombGif(), {}, "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.options.empty() ? std::string() : " " + c.options[1]));
    ASSERT_LT(c.bytes.size(), 1000u);
    ASSERT_TRUE(drive_.WriteFile(c.name, c.bytes));
    std::vector<std::string> args = {"picture", std::string("C:\\") + c.name, "C:\\o.jpg"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliRun run = Cli(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_LT(run.peakKiB, kSmallKiB);
    EXPECT_FALSE(drive_.Exists("o.jpg"));
  }
}

// A picture over the limit the user set is refused; one within it is read.
TEST_F(PictureCommandTest, TheUsersPixelLimitReachesTheReaders) {
  DibImage large = MakeDib(1500, 1000, 24, 0);
  ASSERT_TRUE(drive_.WriteFile("large.bmp", BmpBytes(large)));
  test::CliRun run = Cli({"picture", "C:\\large.bmp", "C:\\o.bmp", "--max-megapixels", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("large.bmp: could not be read: the picture has more pixels than allowed"),
            std::string::npos)
      << run.err;
  run = Cli({"picture", "C:\\large.bmp", "C:\\o.bmp", "--max-megapixels", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
}

// A JPEG that ends early is written, as far as it goes, and named as damaged.
TEST_F(PictureCommandTest, ATruncatedJpegIsWrittenAndNamedDamaged) {
  const std::string jpeg = testing::EncodeJpeg(
      64, 48, testing::JpegKind::Colour, [](int x, int y, int c) { return (x * 5 + y + c) & 255; });
  ASSERT_TRUE(drive_.WriteFile("cut.jpg", jpeg.substr(0, jpeg.size() / 2)));
  const test::CliRun run = Cli({"picture", "C:\\cut.jpg", "C:\\o.bmp"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Written("o.bmp").Width(), 32);
  EXPECT_NE(run.err.find("cut.jpg: the file is damaged: it ends before the picture does"),
            std::string::npos)
      << run.err;
}

// A write that fails says why in the system's words: here a full disk.
TEST_F(PictureCommandTest, AFailedWriteGivesTheSystemsReason) {
  // A device the user names as the output is written to, as a file would be.
  if (!testkit::MakeDevice(drive_.HostPath("full.bmp"), testkit::Device::kFull)) {
    GTEST_SKIP() << "no device can be made here";
  }
  const test::CliRun run = Cli({"picture", "C:\\in.bmp", "C:\\full.bmp", "--yes"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("could not be written: writing the file failed: No space left on device"),
            std::string::npos)
      << run.err;
}

// Folders that cannot be written to, each made as this machine allows: a read-only file system
// (a small tmpfs, where mounting is allowed) and a folder without write permission (which does not
// hold back root).
TEST_F(PictureCommandTest, AFolderThatCannotBeWrittenGivesTheSystemsReason) {
  const std::string readOnly = drive_.HostPath("readonly");
  const std::string locked = drive_.HostPath("locked");
  std::filesystem::create_directory(readOnly);
  std::filesystem::create_directory(locked);
  const bool mounted =
      std::system(("mount -t tmpfs -o ro,size=64k tmpfs " + test::Quoted(readOnly) + " 2>/dev/null")
                      .c_str()) == 0;
  std::filesystem::permissions(
      locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool permissionsHold = !drive_.WriteFile("locked\\probe", std::string("x"));
  const struct {
    const char* folder;
    bool possible;
    const char* reason;
  } cases[] = {{"readonly", mounted, "the file cannot be created: Read-only file system"},
               {"locked", permissionsHold, "the file cannot be created: Permission denied"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    if (!c.possible) continue;
    const test::CliRun run =
        Cli({"picture", "C:\\in.bmp", std::string("C:\\") + c.folder + "\\o.bmp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  if (mounted) std::system(("umount " + test::Quoted(readOnly)).c_str());
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  if (!mounted && !permissionsHold) GTEST_SKIP() << "no folder here can be made unwritable";
}

// Memory that cannot be had for the picture of the target size is said as such, not taken for a
// target size that cannot be. The address space is bounded, which the sanitizers do not bear.
TEST_F(PictureCommandTest, LackOfMemoryForTheOutputIsNotABadTargetSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address space cannot be bounded under AddressSanitizer";
#else
  std::string command = "ulimit -v 300000; exec " + test::Quoted(ZEL_CLI_PATH);
  for (const char* arg : {"--drive", "", "picture", "C:\\in.bmp", "C:\\o.bmp", "--unit", "dots",
                          "--no-keep-aspect", "--width", "16000", "--height", "16000"}) {
    command += " " + test::Quoted(*arg != '\0' ? arg : "C=" + drive_.Root());
  }
  command += " 2>" + test::Quoted(drive_.Root() + ".err");
  ASSERT_EQ(std::system(("/bin/sh -c " + test::Quoted(command)).c_str()) == 0, false);
  const std::string err = test::Slurp(drive_.Root() + ".err");
  EXPECT_NE(err.find("not enough memory to turn or resize it"), std::string::npos) << err;
  EXPECT_FALSE(drive_.Exists("o.bmp"));
#endif
}

}  // namespace
}  // namespace zel
