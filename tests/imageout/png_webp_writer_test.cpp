// The PNG and WebP outputs, read back with libpng's and libwebp's own readers.
#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Red, green, blue of every pixel, top row first.
struct Rgb {
  int width = 0;
  int height = 0;
  // Three bytes per pixel, red first, rows packed with no padding, so pictures from different
  // readers can be compared byte for byte with EXPECT_EQ.
  Bytes samples;
};

// A picture whose colours run smoothly across and down it, so that a lossy file still shows
// which way up it was written; 8-bit ones index a colour table.
DibImage MakePicture(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  // Only 8-bit pictures get a colour table, 256 entries. Rows are filled through LineFromTop, so
  // the picture looks the same whichever way up it is stored.
  DibImage image = MakeDib(width, height, bits, bits == 8 ? 256 : 0);
  const std::uint32_t rows = image.AbsHeight();
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::uint8_t* line = image.LineFromTop(y);
    for (std::int32_t x = 0; x < width; ++x) {
      if (bits == 8) {
        // The index wraps when cast to 8 bits. For the 23 by 19 pictures the largest is 22*5 +
        // 18*3 = 164.
        line[x] = static_cast<std::uint8_t>(x * 5 + y * 3);
      } else {
        // Each pixel is stored as blue, green, red, which is how Expected reads it back. Blue
        // grows across, green grows down and red falls both ways: at x=22, y=18 red is 250-110-72
        // = 68, so it stays positive for the sizes used here.
        line[x * 3] = static_cast<std::uint8_t>(x * 11);
        line[x * 3 + 1] = static_cast<std::uint8_t>(y * 13);
        line[x * 3 + 2] = static_cast<std::uint8_t>(250 - x * 5 - y * 4);
      }
    }
  }
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      // Expected takes red, green and blue from these entries, so the three channels differ for
      // each index. A red/blue swap in the writer would then show.
      image.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 3), 0};
    }
  }
  // The two densities differ, so a writer that swapped them would fail the pHYs checks in the PNG
  // test.
  image.Info().biXPelsPerMeter = 11811;
  image.Info().biYPelsPerMeter = 5906;
  return image;
}

// What the picture shows, through its colour table, top row first.
Rgb Expected(const DibImage& image) {
  // AbsHeight turns a negative stored height into a row count. LineFromTop walks rows from the
  // top, so both storage orders give the same expected bytes.
  Rgb out{image.Width(), static_cast<int>(image.AbsHeight()), {}};
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* line = image.LineFromTop(static_cast<std::uint32_t>(y));
    for (int x = 0; x < out.width; ++x) {
      // 24-bit rows hold blue, green, red and are reordered to red, green, blue. Every other depth
      // is treated as an index into the colour table.
      if (image.Info().biBitCount == 24) {
        out.samples.insert(out.samples.end(), {line[x * 3 + 2], line[x * 3 + 1], line[x * 3]});
      } else {
        const RgbQuad& c = image.ColorTable()[line[x]];
        out.samples.insert(out.samples.end(), {c.red, c.green, c.blue});
      }
    }
  }
  return out;
}

// Decoded pixels plus the pHYs densities. All fields stay zero or empty when the file cannot be
// read.
struct PngRead {
  Rgb picture;
  png_uint_32 xDensity = 0;
  png_uint_32 yDensity = 0;
};

PngRead ReadPng(const std::string& hostPath) {
  PngRead read;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // If opening or parsing fails, the caller gets width 0 and empty samples, so the size and
  // content checks fail instead of the test crashing.
  if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return read;
  // Asking for RGB makes libpng expand a palette or other colour types to the same three-byte
  // layout that Expected builds.
  image.format = PNG_FORMAT_RGB;
  read.picture = {static_cast<int>(image.width), static_cast<int>(image.height),
                  Bytes(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 lets libpng use packed rows, matching the buffer sized by PNG_IMAGE_SIZE.
  if (!png_image_finish_read(&image, nullptr, read.picture.samples.data(), 0, nullptr)) {
    return {};
  }
  // The density, with libpng's full reader.
  FILE* f = std::fopen(hostPath.c_str(), "rb");
  // The simplified reader above does not report pHYs, so the file is opened a second time with the
  // full reader just for the density. The unit it returns is not checked.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  int unit = 0;
  png_get_pHYs(png, info, &read.xDensity, &read.yDensity, &unit);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return read;
}

// Takes the whole file as bytes. WebPDecodeRGB returns a buffer that must be released with
// WebPFree, or null on failure, which gives an empty Rgb.
Rgb ReadWebp(const std::string& bytes) {
  int width = 0, height = 0;
  std::uint8_t* pixels = WebPDecodeRGB(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size(), &width, &height);
  if (pixels == nullptr) return {};
  Rgb out{width, height, Bytes(pixels, pixels + std::size_t(width) * height * 3)};
  WebPFree(pixels);
  return out;
}

// Mean absolute difference per sample byte. Mismatched sizes or an empty picture return 1e9, so
// any EXPECT_LT against a small bound fails.
double MeanDifference(const Rgb& a, const Rgb& b) {
  if (a.samples.size() != b.samples.size() || a.samples.empty()) return 1e9;
  double sum = 0;
  // The uint8 samples are promoted to int before subtracting, so a negative difference does not
  // wrap.
  for (std::size_t i = 0; i < a.samples.size(); ++i) sum += std::abs(a.samples[i] - b.samples[i]);
  return sum / static_cast<double>(a.samples.size());
}

// A progress callback that ignores its arguments and returns 1. The stop test expects the writer
// to answer this with kStopped.
int StopAtOnce(int, int, std::intptr_t) { return 1; }

class PngWebpWriterTest : public ::testing::Test {
 protected:
  // Path gives the name as the program sees it on drive W; HostPath, used for libpng, gives it on
  // the host filesystem. Written returns an empty string for a missing file.
  std::string Path(const std::string& name) const { return drive_.ProgramPath(name); }
  std::string Written(const std::string& name) const { return drive_.ReadFile(name).value_or(""); }
  testkit::TempDrive drive_{'W'};
};

TEST_F(PngWebpWriterTest, PicturesComeBackAsTheyWereWritten) {
  const struct {
    const char* name;
    std::int32_t height;  // negative: stored top row first
    std::uint16_t bits;
  } pictures[] = {{"24 bits upward", 19, 24}, {"24 bits downward", -19, 24}, {"8 bits", 19, 8}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    const DibImage picture = MakePicture(23, p.height, p.bits);
    const Rgb expected = Expected(picture);
    for (int level : {0, 9}) {
      PictureWriteOptions options;
      options.pngCompression = level;
      ASSERT_EQ(WritePictureFile(OutputFormat::kPng, Path("p.png"), nullptr, 0, picture, options),
                WriteResult::kWritten);
      const PngRead read = ReadPng(drive_.HostPath("p.png"));
      EXPECT_EQ(read.picture.width, 23);
      // The PNG holds 19 rows even for the picture stored with height -19.
      EXPECT_EQ(read.picture.height, 19);
      EXPECT_EQ(read.picture.samples, expected.samples);
      EXPECT_EQ(read.xDensity, 11811u);
      EXPECT_EQ(read.yDensity, 5906u);
    }
    PictureWriteOptions lossless;
    lossless.webpLossless = true;
    ASSERT_EQ(WritePictureFile(OutputFormat::kWebp, Path("l.webp"), nullptr, 0, picture, lossless),
              WriteResult::kWritten);
    EXPECT_EQ(ReadWebp(Written("l.webp")).samples, expected.samples);
    // The options here are built from the single value 95 and compared only approximately below,
    // because this WebP is lossy.
    ASSERT_EQ(WritePictureFile(OutputFormat::kWebp, Path("q.webp"), nullptr, 0, picture, {95}),
              WriteResult::kWritten);
    const Rgb lossy = ReadWebp(Written("q.webp"));
    EXPECT_EQ(lossy.width, 23);
    EXPECT_EQ(lossy.height, 19);
    // Upside down or with red and blue swapped, the difference would be far larger.
    EXPECT_LT(MeanDifference(lossy, expected), 8.0);
  }
}

TEST_F(PngWebpWriterTest, TheOptionsChangeTheFile) {
  DibImage smooth = MakeDib(200, 150, 24, 0);
  for (std::uint32_t y = 0; y < 150; ++y) {
    std::uint8_t* line = smooth.LineFromTop(y);
    // x runs over the 600 bytes of a 200-pixel row. All three bytes of a pixel get (x/3 + y) &
    // 0xFF, giving a grey ramp; pixel 10 on row 5 holds 15 in each channel.
    for (std::uint32_t x = 0; x < 600; ++x) line[x] = static_cast<std::uint8_t>((x / 3 + y) & 0xFF);
  }
  PictureWriteOptions stored, smallest, rough, fine, lossless;
  stored.pngCompression = 0;
  smallest.pngCompression = 9;
  rough.quality = 10;
  fine.quality = 95;
  lossless.webpLossless = true;
  // Every variant is written to the same name "o", each overwriting the last, and only its size is
  // returned.
  const auto size = [&](OutputFormat format, const PictureWriteOptions& options) {
    EXPECT_EQ(WritePictureFile(format, Path("o"), nullptr, 0, smooth, options),
              WriteResult::kWritten);
    return Written("o").size();
  };
  // Level 9 must come out more than four times smaller than level 0 on this smooth ramp.
  EXPECT_LT(size(OutputFormat::kPng, smallest) * 4, size(OutputFormat::kPng, stored));
  EXPECT_LT(size(OutputFormat::kWebp, rough), size(OutputFormat::kWebp, fine));
  // Only a difference is required here, not which of the two files is larger.
  EXPECT_NE(size(OutputFormat::kWebp, lossless), size(OutputFormat::kWebp, fine));
}

TEST_F(PngWebpWriterTest, AStopOrAFailureLeavesTheOldFileAndSaysWhy) {
  const DibImage picture = MakePicture(64, 64, 24);
  for (const OutputFormat format : {OutputFormat::kPng, OutputFormat::kWebp}) {
    SCOPED_TRACE(static_cast<int>(format));
    ASSERT_TRUE(drive_.WriteFile("old", std::string("old contents")));
    // The stop must leave the existing file's contents as they were before the call.
    EXPECT_EQ(WritePictureFile(format, Path("old"), StopAtOnce, 0, picture), WriteResult::kStopped);
    EXPECT_EQ(Written("old"), "old contents");

    DibImage deep = MakeDib(4, 4, 32, 0);
    EXPECT_EQ(WritePictureFile(format, Path("deep"), nullptr, 0, deep),
              WriteResult::kUnsupportedPicture);
    // A refused picture must not leave a new file behind.
    EXPECT_FALSE(drive_.Exists("deep"));

    const WriteOutcome missing =
        WritePictureFile(format, Path("no\\such\\folder\\x"), nullptr, 0, picture);
    EXPECT_EQ(missing.result, WriteResult::kCannotCreate);
    EXPECT_EQ(platform::SystemErrorText(missing.systemError), "No such file or directory");

    // /dev/full accepts opening but fails every write for lack of space. The write check below
    // runs only where that device exists.
    ASSERT_EQ(platform::MapDrive('Q', "/dev"), 1);
    const bool haveFullDevice = platform::GetAttributes("Q:\\full") != platform::kInvalidAttributes;
    const WriteOutcome full = WritePictureFile(format, "Q:\\full", nullptr, 0, picture);
    // The drive is unmapped before any expectation, so the mapping does not carry into the next
    // format's pass.
    platform::UnmapDrive('Q');
    if (haveFullDevice) {
      EXPECT_EQ(full.result, WriteResult::kWriteFailed);
    }
  }
  // WebP holds no side over 16383.
  EXPECT_EQ(WritePictureFile(OutputFormat::kWebp, Path("wide.webp"), nullptr, 0,
                             MakeDib(16384, 1, 24, 0)),
            WriteResult::kUnsupportedPicture);
  // PNG has no such limit, so the same 16384-wide single-row picture is written.
  EXPECT_EQ(
      WritePictureFile(OutputFormat::kPng, Path("wide.png"), nullptr, 0, MakeDib(16384, 1, 24, 0)),
      WriteResult::kWritten);
}

}  // namespace
}  // namespace zel
