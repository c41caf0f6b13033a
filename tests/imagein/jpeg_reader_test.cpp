/*
 * Exercises the JPEG and PMP readers against streams made by the fixture encoder. The tests cover
 * the DIB header and pixel layout the readers produce, the result codes for refused, damaged, cut
 * or hostile input, and the pixel and scan limits checked before decoding. They also cover preview
 * scaling, progress reporting and cancellation, and the streaming row reader. Most tests write
 * their stream to a temporary drive through Put and read it back by path; some read from memory
 * sources instead. The last test compares decoded samples with the codec's command-line decoder
 * when one is on PATH.
 */
#include "imagein/jpeg_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_stream.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using testing::EncodeJpeg;
using testing::FlatJpeg;
using testing::JpegFixtureOptions;
using testing::JpegKind;

// Decoded samples of flat areas stay within a few steps of what was encoded.
constexpr int kTolerance = 4;

// Views the string's bytes without copying. The span is valid only while the string lives, so
// callers keep the string in a named variable.
std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A deterministic busy pattern that varies with pixel and channel; the (x * y) % 17 term breaks
// the linear ramps. For pixel (1, 2), channel 0, it gives 7 + 26 + 0 + 2 = 35.
std::uint8_t Pattern(int x, int y, int c) {
  return static_cast<std::uint8_t>((x * 7 + y * 13 + c * 61 + (x * y) % 17) & 0xFF);
}

class JpegReaderTest : public ::testing::Test {
 protected:
  // Writes the bytes under name on the temporary drive and returns the path the readers take. A
  // failed write is recorded, but the path is still returned.
  std::string Put(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(drive_.WriteFile(name, bytes));
    return drive_.ProgramPath(name);
  }
  testkit::TempDrive drive_{'J'};
};

TEST_F(JpegReaderTest, ColourComesOutDownwardBlueFirst) {
  // Top 32 lines red, the rest blue: boundaries on whole blocks keep the areas flat.
  const std::string path =
      Put("c.jpg", EncodeJpeg(100, 50, JpegKind::Colour, [](int, int y, int c) {
            const bool top = y < 32;
            return static_cast<std::uint8_t>((top && c == 0) || (!top && c == 2) ? 255 : 0);
          }));
  DibImage image;
  // nullptr and 0 are the progress function and its user data, as RecordProgress shows below; 1 is
  // the scale denominator, full size here.
  ASSERT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), LoadResult::kLoaded);
  ASSERT_EQ(image.header.size(), 40u);
  const BitmapInfoHeader& h = image.Info();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 100);
  // The negative height marks rows stored top-down, so the first stored row is the top line.
  EXPECT_EQ(h.biHeight, -50);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 0u);
  // 100 pixels x 3 bytes = 300, already a multiple of four, so the rows carry no fill bytes.
  EXPECT_EQ(image.RowBytes(), 300u);
  ASSERT_EQ(image.pixels.size(), 300u * 50u);
  const std::uint8_t* first = image.pixels.data();  // top line, first pixel: red
  EXPECT_NEAR(first[0], 0, kTolerance);
  // Pixels are stored blue, green, red, so byte 2 is red.
  EXPECT_NEAR(first[2], 255, kTolerance);
  const std::uint8_t* last = image.pixels.data() + 49 * 300;  // bottom line: blue
  EXPECT_NEAR(last[0], 255, kTolerance);
  EXPECT_NEAR(last[2], 0, kTolerance);
}

TEST_F(JpegReaderTest, GreyComesOutAsEightBitsWithAGreyTable) {
  const std::string path = Put("g.jpg", FlatJpeg(10, 10, JpegKind::Grey, 90));
  DibImage image;
  ASSERT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(image.Info().biBitCount, 8);
  EXPECT_EQ(image.Info().biHeight, -10);
  // The 40-byte header is followed by 256 colour-table entries of four bytes each.
  ASSERT_EQ(image.header.size(), 40u + 1024u);
  // 10 one-byte pixels are rounded up to 12, which leaves bytes 10 and 11 of each row as fill.
  EXPECT_EQ(image.RowBytes(), 12u);
  ASSERT_EQ(image.pixels.size(), 120u);
  // Entry i is grey level i, so each 8-bit sample indexes the table directly.
  const RgbQuad entry = image.ColorTable()[200];
  EXPECT_EQ(entry.blue, 200);
  EXPECT_EQ(entry.green, 200);
  EXPECT_EQ(entry.red, 200);
  EXPECT_EQ(entry.reserved, 0);
  EXPECT_NEAR(image.pixels.data()[0], 90, kTolerance);
  EXPECT_EQ(image.pixels.data()[10], 0);  // fill bytes stay zero
  EXPECT_EQ(image.pixels.data()[11], 0);
}

TEST_F(JpegReaderTest, RefusesWhatIsNotAJpegOfAColourSpaceItKnows) {
  const std::string jpeg = FlatJpeg(16, 16, JpegKind::Colour, 10, 20, 30);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"two channels of no known colour space", FlatJpeg(16, 16, JpegKind::TwoChannels, 10, 20)},
      {"not a JPEG", "BM not a jpeg at all"},
      {"empty", ""},
      {"cut inside the header", jpeg.substr(0, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Put("x.jpg", c.bytes);
    DibImage image;
    // On refusal ReadJpegFile leaves header and pixels empty; the preview entry point answers the
    // same code.
    EXPECT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), LoadResult::kNotThisFormat);
    EXPECT_TRUE(image.header.empty() && image.pixels.empty());
    EXPECT_EQ(ReadJpegPreview(path, nullptr, 0, 0, 100, image), LoadResult::kNotThisFormat);
  }
  // A missing file gets kCannotOpen, which is told apart from a file of the wrong format.
  DibImage image;
  EXPECT_EQ(ReadJpegFile(drive_.ProgramPath("absent.jpg"), nullptr, 0, 1, 0, image),
            LoadResult::kCannotOpen);
  EXPECT_EQ(ReadJpegPreview(drive_.ProgramPath("absent.jpg"), nullptr, 0, 0, 100, image),
            LoadResult::kCannotOpen);
}

TEST_F(JpegReaderTest, CmykAndYcckComeOutAsColourFromInvertedInks) {
  // As the Adobe marker has them, 255 is no ink: red = C x K / 255, green = M x K / 255, blue =
  // Y x K / 255.
  struct Inks {
    std::uint8_t c, m, y, k;
    std::uint8_t red, green, blue;
  };
  // Worked row: C 128, M 255, Y 64, K 128 give red 128 x 128 / 255 = 64, green 255 x 128 / 255 =
  // 128 and blue 64 x 128 / 255 = 32.
  const Inks cases[] = {
      {255, 255, 255, 255, 255, 255, 255},  // no ink: white
      {255, 0, 0, 255, 255, 0, 0},          // magenta and yellow: red
      {0, 255, 40, 255, 0, 255, 40},
      {128, 255, 64, 128, 64, 128, 32},  // half black darkens every channel
      {200, 100, 50, 0, 0, 0, 0},        // full black
  };
  for (JpegKind kind : {JpegKind::Cmyk, JpegKind::Ycck}) {
    for (const Inks& ink : cases) {
      SCOPED_TRACE(::testing::Message() << (kind == JpegKind::Cmyk ? "CMYK " : "YCCK ") << +ink.c
                                        << " " << +ink.m << " " << +ink.y << " " << +ink.k);
      const std::uint8_t inks[] = {ink.c, ink.m, ink.y, ink.k};
      const std::string path = Put(
          "print.jpg", EncodeJpeg(10, 6, kind, [&](int, int, int c) { return inks[c]; }, {100}));
      DibImage image;
      ASSERT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), LoadResult::kLoaded);
      EXPECT_EQ(image.Info().biBitCount, 24);
      EXPECT_EQ(image.Info().biHeight, -6);
      // 10 pixels x 3 = 30 bytes, padded to 32.
      ASSERT_EQ(image.RowBytes(), 32u);
      // Row 5 starts at 5 x 32, and pixel 9 starts 9 x 3 bytes into it.
      const std::uint8_t* pixel = image.pixels.data() + 5 * 32 + 9 * 3;  // the last one
      EXPECT_NEAR(pixel[0], ink.blue, kTolerance);
      EXPECT_NEAR(pixel[1], ink.green, kTolerance);
      EXPECT_NEAR(pixel[2], ink.red, kTolerance);
      EXPECT_EQ(image.pixels.data()[30], 0);  // fill bytes stay zero
      EXPECT_EQ(image.pixels.data()[31], 0);
    }
  }
  // Previews are decoded reduced, as for any JPEG.
  const std::string large = Put("large.jpg", EncodeJpeg(64, 40, JpegKind::Ycck, Pattern));
  DibImage preview;
  // A limit of 16 on a 64 x 40 picture picks 1/4, which gives 16 x 10.
  ASSERT_EQ(ReadJpegPreview(large, nullptr, 0, 0, 16, preview), LoadResult::kLoaded);
  EXPECT_EQ(preview.Width(), 16);
  EXPECT_EQ(preview.AbsHeight(), 10u);
  EXPECT_EQ(preview.Info().biBitCount, 24);
}

TEST_F(JpegReaderTest, APictureBeyondThePixelLimitsIsRefusedBeforeDecoding) {
  const std::string small = FlatJpeg(16, 16, JpegKind::Colour, 1);
  std::string jpeg = small;
  // 0xFF 0xC0 is the baseline frame header that the fixture writes for non-progressive streams.
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // In the frame header the height and width sit five bytes after the marker, past the length and
  // precision, each as two big-endian bytes.
  jpeg.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");  // 65000 x 65000
  const std::string path = Put("huge.jpg", jpeg);
  PictureInfoRecord record;
  // The info call reports the declared size without refusing it; the pixel limit applies when
  // decoding.
  ASSERT_EQ(ReadJpegInfo(path, record), 1);
  EXPECT_EQ(record.width, 65000);
  DibImage image;
  // With the default pixel limit left out, 65000 x 65000 gives kTooLarge.
  EXPECT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), LoadResult::kTooLarge);
  // Past the pixel block's own limit even when the caller allows more pixels.
  EXPECT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image, UINT64_MAX), LoadResult::kOverMemoryLimit);
  EXPECT_TRUE(image.IsEmpty());

  // The limit counts the full-size picture, whatever scale a preview decodes at.
  const std::string smallPath = Put("small.jpg", small);
  // 16 x 16 = 256 pixels, so a limit of 256 passes and 255 refuses. The preview at limit 4 is
  // still counted at 256.
  EXPECT_EQ(ReadJpegFile(smallPath, nullptr, 0, 1, 0, image, 256), LoadResult::kLoaded);
  EXPECT_EQ(ReadJpegFile(smallPath, nullptr, 0, 1, 0, image, 255), LoadResult::kTooLarge);
  EXPECT_EQ(ReadJpegPreview(smallPath, nullptr, 0, 0, 4, image, 255), LoadResult::kTooLarge);
}

TEST_F(JpegReaderTest, HostileProgressiveStreamsFailInsteadOfExhaustingTheMachine) {
  const std::string progressive =
      EncodeJpeg(16, 16, JpegKind::Colour, Pattern, {.quality = 90, .progressive = true});
  // Rewrites the declared height and width in the progressive frame header. The four bytes are
  // height then width, each big-endian.
  const auto declaring = [&](const char* size) {
    std::string bomb = progressive;
    const std::size_t sof = bomb.find("\xFF\xC2");
    EXPECT_NE(sof, std::string::npos);
    bomb.replace(sof + 5, 4, size, 4);
    return bomb;
  };

  // Tiny files declaring huge pictures are refused from the header: even a small preview of
  // them would keep every coefficient of the full size. 18918 x 18918 once cost 3 GB and 15 s.
  DibImage image;
  const std::string huge = declaring("\xFD\xE8\xFD\xE8");  // 65000 x 65000
  EXPECT_EQ(ReadJpegPreview(Put("huge.jpg", huge), nullptr, 0, 0, 300, image),
            LoadResult::kTooLarge);
  const std::string bomb = declaring("\x49\xE6\x49\xE6");  // 18918 x 18918
  EXPECT_LT(bomb.size(), 1000u);
  EXPECT_EQ(ReadJpegFile(Put("bomb.jpg", bomb), nullptr, 0, 1, 0, image), LoadResult::kTooLarge);
  EXPECT_EQ(ReadJpegPreview(Put("bomb.jpg", bomb), nullptr, 0, 0, 300, image),
            LoadResult::kTooLarge);
  EXPECT_TRUE(image.IsEmpty());

  // The last scan repeated hundreds of times: each repetition is another pass over the picture.
  const std::size_t lastScan = progressive.rfind("\xFF\xDA");
  const std::size_t end = progressive.size() - 2;  // the end marker
  ASSERT_EQ(progressive.substr(end), "\xFF\xD9");
  // Copies the last scan, from its start-of-scan marker to just before the end marker, 600 more
  // times, then closes with one end marker.
  std::string runaway = progressive.substr(0, end);
  for (int i = 0; i < 600; ++i) runaway += progressive.substr(lastScan, end - lastScan);
  runaway += "\xFF\xD9";
  // The reader gives up on that many scans and reports a decoder failure rather than running every
  // pass.
  EXPECT_EQ(ReadJpegFile(Put("scans.jpg", runaway), nullptr, 0, 1, 0, image),
            LoadResult::kDecoderFailure);
  // Far more than an encoder writes, though fewer than the hundreds that took minutes.
  std::string hundreds = progressive.substr(0, end);
  for (int i = 0; i < 120; ++i) hundreds += progressive.substr(lastScan, end - lastScan);
  EXPECT_EQ(ReadJpegFile(Put("scans.jpg", hundreds + "\xFF\xD9"), nullptr, 0, 1, 0, image),
            LoadResult::kDecoderFailure);
  // The same stream with a plausible number of repetitions still decodes; a scan repeated is
  // not what an encoder writes, so the picture is named damaged.
  std::string some = progressive.substr(0, end);
  for (int i = 0; i < 5; ++i) some += progressive.substr(lastScan, end - lastScan);
  EXPECT_EQ(ReadJpegFile(Put("some.jpg", some + "\xFF\xD9"), nullptr, 0, 1, 0, image),
            LoadResult::kLoadedDamaged);
}

// The stream with its frame header declaring `width` x `height` instead.
std::string Declaring(std::string jpeg, int width, int height) {
  std::size_t sof = std::string::npos;
  for (const char* marker : {"\xFF\xC0", "\xFF\xC2", "\xFF\xCA"}) {
    // Takes the earliest of the baseline, progressive and arithmetic progressive frame markers.
    // npos is the largest size_t, so min passes over markers that are not found.
    sof = std::min(sof, jpeg.find(marker));
  }
  EXPECT_NE(sof, std::string::npos);
  // Height comes before width, each split into its high and low byte.
  const char size[] = {static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                       static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
  jpeg.replace(sof + 5, 4, size, 4);
  return jpeg;
}

// A stream of a few hundred bytes declaring 16000 x 16000 (within the pixel limit) once cost
// 1.5 GB of coefficients, or the whole picture's block, before its first line. It holds less than
// a bit per block, so it is refused from its header; the pictures that compress best still read.
// Arithmetic coding is held to that only where the stream keeps every coefficient (several scans).
TEST_F(JpegReaderTest, AStreamFarTooShortForItsPictureIsRefusedBeforeAllocating) {
  const struct {
    const char* what;
    JpegKind kind;
    bool progressive;
    bool arithmetic;
  } kinds[] = {
      {"baseline colour", JpegKind::Colour, false, false},
      {"progressive colour", JpegKind::Colour, true, false},
      {"progressive grey", JpegKind::Grey, true, false},
      {"progressive colour, arithmetic coding", JpegKind::Colour, true, true},
      {"progressive grey, arithmetic coding", JpegKind::Grey, true, true},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    const JpegFixtureOptions options{
        .quality = 90, .progressive = k.progressive, .arithmetic = k.arithmetic};
    // Encodes 16 x 16, then claims 16000 x 16000. That is 2000 blocks a side, 4,000,000 per
    // component, against the few thousand bits of a few hundred bytes.
    const std::string small = EncodeJpeg(16, 16, k.kind, Pattern, options);
    const std::string path = Put("short.jpg", Declaring(small, 16000, 16000));
    DibImage image;
    // Both entry points refuse from the header with kCutShort, not kLoadedCutShort, and leave the
    // image empty.
    EXPECT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), LoadResult::kCutShort);
    EXPECT_EQ(ReadJpegPreview(path, nullptr, 0, 0, 300, image), LoadResult::kCutShort);
    EXPECT_TRUE(image.IsEmpty());
    const std::string declaring = Declaring(small, 16000, 16000);
    MemoryByteSource source(AsBytes(declaring));
    JpegRowReader rows;
    // The row reader makes the same check when it opens, here with the default pixel limit.
    EXPECT_EQ(rows.Open(source, kDefaultMaxPixels), LoadResult::kCutShort);

    // Flat pictures cost the fewest bits per block there are; a whole one is never too short.
    const std::string flat =
        EncodeJpeg(2048, 2048, k.kind, [](int, int, int) { return 90; },
                   {.quality = 50, .progressive = k.progressive, .arithmetic = k.arithmetic});
    EXPECT_EQ(ReadJpegFile(Put("flat.jpg", flat), nullptr, 0, 1, 0, image), LoadResult::kLoaded);
    // A real picture cut to a tenth still holds far more than a bit per block.
    const std::string photo = EncodeJpeg(512, 512, k.kind, Pattern, options);
    // A tenth of a 512 x 512 picture decodes what it holds and reports kLoadedCutShort.
    EXPECT_EQ(
        ReadJpegFile(Put("cut.jpg", photo.substr(0, photo.size() / 10)), nullptr, 0, 1, 0, image),
        LoadResult::kLoadedCutShort);
  }
}

// Data the codec finds damaged on the way is filled in, and the picture is named damaged: a hole
// (the first half of a stream, then its end marker), bytes that belong to no segment, bytes lost
// in the middle. The row reader answers the same when it finishes.
TEST_F(JpegReaderTest, DamagedDataIsFilledInAndTheStreamNamedDamaged) {
  const std::string jpeg = EncodeJpeg(64, 64, JpegKind::Colour, Pattern);
  const std::size_t end = jpeg.size() - 2;
  ASSERT_EQ(jpeg.substr(end), "\xFF\xD9");
  const std::size_t scan = jpeg.find("\xFF\xDA");
  // Lands inside the entropy-coded data, past the three-component scan header, whose marker and
  // segment take 14 bytes.
  const std::size_t data = scan + 20;
  const struct {
    const char* what;
    std::string bytes;
    LoadResult result;
  } cases[] = {
      {"whole", jpeg, LoadResult::kLoaded},
      {"a hole, then the end marker", jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9",
       LoadResult::kLoadedDamaged},
      {"extraneous bytes before a marker", jpeg.substr(0, scan) + "\x12\x34" + jpeg.substr(scan),
       LoadResult::kLoadedDamaged},
      {"bytes lost in the middle", jpeg.substr(0, data) + jpeg.substr(data + 100),
       LoadResult::kLoadedDamaged},
      {"cut without the end marker", jpeg.substr(0, jpeg.size() / 2), LoadResult::kLoadedCutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DibImage image;
    EXPECT_EQ(ReadJpegFile(Put("d.jpg", c.bytes), nullptr, 0, 1, 0, image), c.result);
    // Every case gives a full-width picture, damaged or not.
    EXPECT_EQ(image.Width(), 64);

    MemoryByteSource source(AsBytes(c.bytes));
    JpegRowReader rows;
    // Damage does not show in Open or ReadLine; it shows in what Finish returns.
    ASSERT_EQ(rows.Open(source, kDefaultMaxPixels), LoadResult::kLoaded);
    std::vector<std::uint8_t> line(3 * 64);
    // Every line reads even where data is missing, because damaged parts are filled in.
    for (int y = 0; y < 64; ++y) ASSERT_TRUE(rows.ReadLine(line.data()));
    EXPECT_EQ(rows.Finish(), c.result);
  }
}

// What the job's memory budget reads from a header: the coefficients a stream of several scans
// keeps, none for one scan.
TEST_F(JpegReaderTest, TheFootprintCountsTheCoefficientsOfProgressiveStreams) {
  const std::string baseline = EncodeJpeg(640, 480, JpegKind::Colour, Pattern);
  const std::string progressive =
      EncodeJpeg(640, 480, JpegKind::Grey, Pattern, {.quality = 90, .progressive = true});
  MemoryByteSource first(AsBytes(baseline));
  // A one-scan stream keeps no coefficients, so codecBytes is 0.
  const std::optional<JpegFootprint> one = ReadJpegFootprint(first);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width, 640u);
  EXPECT_EQ(one->height, 480u);
  EXPECT_EQ(one->components, 3);
  EXPECT_EQ(one->codecBytes, 0u);
  MemoryByteSource second(AsBytes(progressive));
  const std::optional<JpegFootprint> several = ReadJpegFootprint(second);
  ASSERT_TRUE(several);
  EXPECT_EQ(several->components, 1);
  // 640 x 480 samples x 1 component x 2 bytes = 614400 bytes.
  EXPECT_EQ(several->codecBytes, 640u * 480u * 2u);  // two bytes per sample
  const std::string notAPicture = "not a picture";
  MemoryByteSource junk(AsBytes(notAPicture));
  // Bytes with no JPEG header give no footprint.
  EXPECT_FALSE(ReadJpegFootprint(junk));
}

TEST_F(JpegReaderTest, AStreamThatFailsWhileDecodingGivesDecoderFailure) {
  // With no DQT segments the header still parses, but decoding has no tables to use.
  const std::string broken = testing::WithoutQuantTables(FlatJpeg(16, 16, JpegKind::Colour, 1));
  const std::string path = Put("broken.jpg", broken);
  PictureInfoRecord record;
  ASSERT_EQ(ReadJpegInfo(path, record), 1);  // the header alone reads
  DibImage image;
  EXPECT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), LoadResult::kDecoderFailure);
  // The failed decode keeps no partial picture.
  EXPECT_TRUE(image.header.empty() && image.pixels.empty());
}

// A stream cut short still gives its picture, as far as it goes, but says it is damaged; a whole
// stream does not.
TEST_F(JpegReaderTest, ATruncatedStreamDecodesWhatItHasAndSaysItIsCutShort) {
  const std::string jpeg = EncodeJpeg(64, 64, JpegKind::Colour, Pattern);
  const std::string progressive =
      EncodeJpeg(64, 64, JpegKind::Colour, Pattern, {.quality = 90, .progressive = true});
  const struct {
    const char* what;
    std::string bytes;
    LoadResult result;
  } cases[] = {
      {"whole", jpeg, LoadResult::kLoaded},
      {"half", jpeg.substr(0, jpeg.size() / 2), LoadResult::kLoadedCutShort},
      {"without its end marker", jpeg.substr(0, jpeg.size() - 2), LoadResult::kLoadedCutShort},
      {"progressive, half", progressive.substr(0, progressive.size() / 2),
       LoadResult::kLoadedCutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Put("cut.jpg", c.bytes);
    DibImage image;
    EXPECT_EQ(ReadJpegFile(path, nullptr, 0, 1, 0, image), c.result);
    EXPECT_EQ(image.Width(), 64);
    // The preview at limit 16 (1/4) reports the same code as the full read.
    EXPECT_EQ(ReadJpegPreview(path, nullptr, 0, 0, 16, image), c.result);
  }
}

TEST_F(JpegReaderTest, PreviewsDecodeAtTheScaleTheLimitCalls) {
  struct Case {
    int width, height, outWidth, outHeight;
  } cases[] = {
      {3000, 2000, 375, 250}, {1200, 900, 300, 225}, {600, 400, 300, 200},
      {300, 200, 300, 200},   {301, 10, 151, 5},
  };
  // 3000 x 2000 would need more than 1/8 but stops there, at 375 x 250; 301 x 10 takes 1/2 and
  // rounds up to 151 x 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string path = Put("s.jpg", FlatJpeg(c.width, c.height, JpegKind::Grey, 128));
    DibImage image;
    ASSERT_EQ(ReadJpegPreview(path, nullptr, 0, 0, 300, image), LoadResult::kLoaded);
    EXPECT_EQ(image.Info().biWidth, c.outWidth);
    EXPECT_EQ(image.Info().biHeight, -c.outHeight);
  }
  // The denominator is the smallest of 1, 2, 4, 8 that brings both sides within the limit, capped
  // at 8. 2400 / 8 = 300 fits; 1200 / 4 = 300 fits; 1201 / 4 is over 300, so 8.
  EXPECT_EQ(JpegPreviewDenominator(2400, 10, 300), 8);
  EXPECT_EQ(JpegPreviewDenominator(2401, 10, 300), 8);  // 1/8 is as small as it gets
  EXPECT_EQ(JpegPreviewDenominator(10, 1201, 300), 8);
  EXPECT_EQ(JpegPreviewDenominator(10, 1200, 300), 4);
  EXPECT_EQ(JpegPreviewDenominator(100, 100, 0), 8);  // a limit below 1 counts as 1
}

using Calls = std::vector<std::pair<int, int>>;
// Thread-local state, because RecordProgress is a plain function pointer; its only other input is
// the user data, checked to be 42.
thread_local Calls progressCalls;
// -1 matches no call index, so the read runs to the end.
thread_local int stopAtCall = -1;

int RecordProgress(int current, int total, std::intptr_t userData) {
  EXPECT_EQ(userData, 42);
  progressCalls.emplace_back(current, total);
  // Returning 1 at the call whose index equals stopAtCall asks the reader to stop.
  return static_cast<int>(progressCalls.size()) - 1 == stopAtCall ? 1 : 0;
}

TEST_F(JpegReaderTest, ReportsProgressEveryTwentiethAndAtTheEnd) {
  progressCalls.clear();
  stopAtCall = -1;
  DibImage image;
  ASSERT_EQ(ReadJpegFile(Put("p40.jpg", FlatJpeg(8, 40, JpegKind::Grey, 1)), RecordProgress, 42, 1,
                         0, image),
            LoadResult::kLoaded);
  Calls expected;
  // 40 lines give a call every 2 lines, a twentieth, so 20 calls from 0 to 38, then a final (40,
  // 40).
  for (int k = 0; k < 40; k += 2) expected.emplace_back(k, 40);
  expected.emplace_back(40, 40);
  EXPECT_EQ(progressCalls, expected);

  progressCalls.clear();
  ASSERT_EQ(ReadJpegFile(Put("p19.jpg", FlatJpeg(8, 19, JpegKind::Grey, 1)), RecordProgress, 42, 1,
                         0, image),
            LoadResult::kLoaded);
  // With 19 lines no intermediate call is made, only the final one.
  EXPECT_EQ(progressCalls, (Calls{{19, 19}}));
}

TEST_F(JpegReaderTest, StopsWhenTheProgressFunctionAsks) {
  progressCalls.clear();
  stopAtCall = 0;
  DibImage image;
  EXPECT_EQ(ReadJpegFile(Put("stop.jpg", FlatJpeg(8, 40, JpegKind::Colour, 1)), RecordProgress, 42,
                         1, 0, image),
            LoadResult::kCancelled);
  EXPECT_EQ(progressCalls, (Calls{{0, 40}}));
  EXPECT_TRUE(image.header.empty() && image.pixels.empty());
  // Reset so that later reads on this thread run to the end.
  stopAtCall = -1;
}

// Builds a PMP file: offset bytes of filler with the first byte set to first, the stream's offset
// written big-endian at bytes 8 to 11, then the JPEG stream.
std::string PmpFile(std::uint32_t offset, const std::string& jpeg, std::uint8_t first = 16) {
  std::string file(offset, '\x55');
  file[0] = static_cast<char>(first);
  file[8] = static_cast<char>(offset >> 24);
  file[9] = static_cast<char>(offset >> 16);
  file[10] = static_cast<char>(offset >> 8);
  file[11] = static_cast<char>(offset);
  return file + jpeg;
}

TEST_F(JpegReaderTest, PmpFilesCarryTheirStreamAtTheOffsetOfTheirHead) {
  const std::string jpeg = EncodeJpeg(40, 24, JpegKind::Colour, Pattern);
  const std::string pmp = PmpFile(384, jpeg);
  // 384 written big-endian at bytes 8 to 11.
  ASSERT_EQ(pmp.substr(8, 4), std::string("\x00\x00\x01\x80", 4));
  const std::string pmpPath = Put("a.pmp", pmp);
  DibImage fromPmp, fromJpeg;
  ASSERT_EQ(ReadPmpFile(pmpPath, nullptr, 0, fromPmp), LoadResult::kLoaded);
  ASSERT_EQ(ReadJpegFile(Put("a.jpg", jpeg), nullptr, 0, 1, 0, fromJpeg), LoadResult::kLoaded);
  ASSERT_EQ(fromPmp.pixels.size(), fromJpeg.pixels.size());
  // The PMP pixels equal the bare stream's byte for byte, so the head only shifts where the stream
  // starts.
  EXPECT_EQ(0, std::memcmp(fromPmp.pixels.data(), fromJpeg.pixels.data(), fromJpeg.pixels.size()));

  DibImage preview;
  ASSERT_EQ(ReadPmpPreview(pmpPath, nullptr, 0, 10, preview), LoadResult::kLoaded);
  EXPECT_EQ(preview.Info().biWidth, 10);  // 40 wide at 1/4
  EXPECT_EQ(preview.Info().biHeight, -6);

  PictureInfoRecord record;
  // Text set beforehand is emptied by the info call.
  record.text = DibBlock::Allocate(4);
  ASSERT_EQ(ReadPmpInfo(pmpPath, record), 1);
  EXPECT_EQ(record.width, 40);
  EXPECT_EQ(record.height, 24);
  EXPECT_EQ(record.bitDepth, 24);
  EXPECT_TRUE(record.text.empty());
}

TEST_F(JpegReaderTest, PmpFilesWithAWrongHeadAreRefused) {
  const std::string jpeg = FlatJpeg(8, 8, JpegKind::Grey, 1);
  struct Case {
    const char* what;
    std::string bytes;
    LoadResult code;
  } cases[] = {
      {"first byte 15", PmpFile(384, jpeg, 15), LoadResult::kNotThisFormat},
      {"shorter than the head", PmpFile(384, jpeg).substr(0, 20), LoadResult::kNotThisFormat},
      {"offset past the end", PmpFile(384, "").substr(0, 30), LoadResult::kNotThisFormat},
      {"offset at the head", PmpFile(21, jpeg).replace(11, 1, 1, '\0'), LoadResult::kNotThisFormat},
  };
  // In the last case byte 11 is zeroed, which turns offset 21 into 0, pointing inside the head
  // itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Put("w.pmp", c.bytes);
    DibImage image;
    EXPECT_EQ(ReadPmpFile(path, nullptr, 0, image), c.code);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(ReadPmpPreview(path, nullptr, 0, 100, image), c.code);
    PictureInfoRecord record;
    // ReadPmpInfo answers 0 for every refused file.
    EXPECT_EQ(ReadPmpInfo(path, record), 0);
  }
  DibImage image;
  EXPECT_EQ(ReadPmpFile(drive_.ProgramPath("absent.pmp"), nullptr, 0, image),
            LoadResult::kCannotOpen);
}

TEST_F(JpegReaderTest, InfoGivesTheSizeAndDepth) {
  PictureInfoRecord record;
  // Text set beforehand is emptied; JPEG info gives no text.
  record.text = DibBlock::Allocate(4);
  ASSERT_EQ(ReadJpegInfo(Put("i.jpg", FlatJpeg(33, 17, JpegKind::Colour, 5)), record), 1);
  EXPECT_EQ(record.width, 33);
  EXPECT_EQ(record.height, 17);
  EXPECT_EQ(record.bitDepth, 24);
  EXPECT_EQ(record.xDensity, 0);
  EXPECT_TRUE(record.text.empty());
  ASSERT_EQ(ReadJpegInfo(Put("g.jpg", FlatJpeg(5, 3, JpegKind::Grey, 5)), record), 1);
  EXPECT_EQ(record.bitDepth, 8);

  // CMYK comes out as colour.
  ASSERT_EQ(ReadJpegInfo(Put("k.jpg", FlatJpeg(9, 7, JpegKind::Cmyk, 5)), record), 1);
  EXPECT_EQ(record.bitDepth, 24);

  // A picture of an unknown colour space is refused although its header was read and the record
  // filled.
  const std::string unknown = FlatJpeg(9, 7, JpegKind::TwoChannels, 5);
  MemoryByteSource source(AsBytes(unknown));
  // The header is read and the record filled before the refusal: two 8-bit channels give bitDepth
  // 16.
  EXPECT_EQ(ReadJpegHeader(source, 1, record, 0), 0);
  EXPECT_EQ(record.width, 9);
  EXPECT_EQ(record.bitDepth, 16);
  EXPECT_EQ(ReadJpegInfo(Put("u.jpg", unknown), record), 0);
  // A missing file also answers 0.
  EXPECT_EQ(ReadJpegInfo(drive_.ProgramPath("absent.jpg"), record), 0);
}

// Counts the bytes a reader takes from memory.
class CountingSource : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  std::int64_t Read(void* buffer, std::size_t size) override {
    const std::int64_t got = MemoryByteSource::Read(buffer, size);
    // Non-positive results add nothing to the count.
    if (got > 0) taken += static_cast<std::uint64_t>(got);
    return got;
  }
  std::uint64_t taken = 0;
};

TEST_F(JpegReaderTest, TheHeaderAndTheRowsComeFromOnePassOverTheFile) {
  const std::string jpeg = EncodeJpeg(640, 480, JpegKind::Colour, Pattern);
  const std::string pmp = PmpFile(384, jpeg);
  struct Case {
    const char* what;
    const std::string& bytes;
    std::function<LoadResult(ByteSource&, DibImage&)> read;
  } cases[] = {
      {"file", jpeg,
       [](ByteSource& s, DibImage& i) { return ReadJpegFile(s, nullptr, 0, 1, 0, i); }},
      {"preview", jpeg,
       [](ByteSource& s, DibImage& i) { return ReadJpegPreview(s, nullptr, 0, 0, 100, i); }},
      {"pmp", pmp, [](ByteSource& s, DibImage& i) { return ReadPmpFile(s, nullptr, 0, i); }},
      {"pmp preview", pmp,
       [](ByteSource& s, DibImage& i) { return ReadPmpPreview(s, nullptr, 0, 100, i); }},
  };
  for (const Case& c : cases) {
    CountingSource source(AsBytes(c.bytes));
    DibImage image;
    ASSERT_EQ(c.read(source, image), LoadResult::kLoaded) << c.what;
    // If the header were read and the stream then read again for the rows, taken would exceed the
    // stream's size.
    EXPECT_LE(source.taken, c.bytes.size()) << c.what;
  }
}

// ---- Against the codec's own command-line decoder ----------------------------------------------

std::string FindDjpeg() {
  // Searches each PATH directory for djpeg, falling back to /usr/bin and /bin when PATH is unset;
  // an empty result skips the comparison.
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / "djpeg";
    if (std::filesystem::exists(candidate)) return candidate.string();
  }
  return {};
}

struct Pnm {
  int channels = 0, width = 0, height = 0;
  std::string samples;
};

Pnm ReadPnm(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Pnm pnm;
  in >> magic >> pnm.width >> pnm.height >> maxValue;
  // Skips the single whitespace byte that ends the header, before the binary samples.
  in.get();
  // P6 is colour with three samples per pixel and P5 grey with one; anything else gives 0
  // channels, which fails the asserts below.
  pnm.channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  pnm.samples.assign(std::istreambuf_iterator<char>(in), {});
  return pnm;
}

TEST_F(JpegReaderTest, PixelsEqualWhatTheCodecsOwnDecoderGives) {
  const std::string djpeg = FindDjpeg();
  if (djpeg.empty()) GTEST_SKIP() << "djpeg is not installed";
  struct Case {
    const char* what;
    JpegKind kind;
    bool progressive;
    int denominator;
  } cases[] = {
      {"colour", JpegKind::Colour, false, 1},
      {"colour, progressive", JpegKind::Colour, true, 1},
      {"colour at 1/2", JpegKind::Colour, false, 2},
      {"colour at 1/8", JpegKind::Colour, false, 8},
      {"grey", JpegKind::Grey, false, 1},
      {"grey at 1/4", JpegKind::Grey, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        Put("cmp.jpg",
            EncodeJpeg(61, 37, c.kind, Pattern, {.quality = 75, .progressive = c.progressive}));
    // djpeg decodes at the same 1/denominator scale, and both paths are single-quoted for the
    // shell.
    const std::string command = djpeg + " -pnm -scale 1/" + std::to_string(c.denominator) +
                                " -outfile '" + drive_.HostPath("cmp.pnm") + "' '" +
                                drive_.HostPath("cmp.jpg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Pnm expected = ReadPnm(drive_.HostPath("cmp.pnm"));

    DibImage image;
    ASSERT_EQ(ReadJpegFile(path, nullptr, 0, c.denominator, 0, image), LoadResult::kLoaded);
    ASSERT_EQ(image.Info().biWidth, expected.width);
    ASSERT_EQ(image.Info().biHeight, -expected.height);
    ASSERT_EQ(image.Info().biBitCount, 8 * expected.channels);
    // The PNM rows carry no padding, so the samples are exactly width x height x channels bytes.
    ASSERT_EQ(expected.samples.size(),
              static_cast<std::size_t>(expected.width * expected.height * expected.channels));
    int differing = 0;
    for (int y = 0; y < expected.height; ++y) {
      // LineFromTop gives each row by its place from the top, whatever the stored order.
      const std::uint8_t* row = image.LineFromTop(static_cast<std::uint32_t>(y));
      for (int x = 0; x < expected.width; ++x) {
        for (int ch = 0; ch < expected.channels; ++ch) {
          // The file holds red first; the picture holds blue first.
          const int ours = row[x * expected.channels + (expected.channels - 1 - ch)];
          const auto theirs = static_cast<std::uint8_t>(
              expected.samples[(y * expected.width + x) * expected.channels + ch]);
          differing += ours != theirs;
        }
      }
    }
    // The match must be exact: both sides decode with the same codec at the same scale.
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace zel
