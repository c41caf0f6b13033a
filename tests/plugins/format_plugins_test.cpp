// Our WebP, TIFF, HEIF/AVIF and camera raw plug-ins on small files made here with each library's
// own encoder, checked pixel by pixel against the same library's own reading of those files.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagein/loader_dispatch.h"
#include "imagein/plugin_host.h"
#include "tests/plugins/format_samples.h"
#include "tests/plugins/heif_grid_samples.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using formats::Bytes;
using formats::Rgba;
using plugintest::Bgr;

// Lays a straight-alpha sample over white and rounds to nearest: value 0 at alpha 128 gives (0 +
// 255 * 127 + 127) / 255 = 127; alpha 255 returns the value unchanged, alpha 0 gives 255.
std::uint8_t OnWhite(std::uint8_t value, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Reference for the decoders whose RGBA output is not premultiplied; swaps the RGBA order into the
// Bgr order the image is compared in, each channel laid over white.
Bgr Straight(const std::uint8_t* rgba) {
  return {OnWhite(rgba[2], rgba[3]), OnWhite(rgba[1], rgba[3]), OnWhite(rgba[0], rgba[3])};
}

// libtiff hands alpha over premultiplied.
Bgr Premultiplied(const std::uint8_t* rgba) {
  // The colour is already scaled by alpha, so the white that shows through is simply added and
  // capped: 100 at alpha 200 becomes 100 + 55 = 155.
  const auto fill = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::min(255, v + 255 - rgba[3]));
  };
  return {fill(rgba[2]), fill(rgba[1]), fill(rgba[0])};
}

// Every pixel of `image` against the reference; a few failures are named.
void ExpectPixels(const DibImage& image, const Rgba& reference,
                  Bgr (*expected)(const std::uint8_t*)) {
  // These ASSERTs leave only this helper; the calling test goes on with its next check.
  ASSERT_EQ(image.Width(), reference.width);
  ASSERT_EQ(image.AbsHeight(), static_cast<std::uint32_t>(reference.height));
  int wrong = 0;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      // Every wrong pixel is counted, but only the first three are named, so a wholly wrong
      // picture does not flood the log.
      if (plugintest::PixelAt(image, x, y) != expected(reference.At(x, y)) && ++wrong < 4) {
        ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

class FormatPluginsTest : public ::testing::Test {
 protected:
  // The four built plug-ins are copied into the drive's plugins folder and loaded together; the
  // loader must report 1 and exactly four plug-ins.
  void SetUp() override {
    for (const char* plugin :
         {WEBP_PLUGIN_PATH, TIFF_PLUGIN_PATH, HEIF_PLUGIN_PATH, RAW_PLUGIN_PATH}) {
      plugintest::PlaceBuiltPlugin(drive, "plugins", plugin);
    }
    ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
    ASSERT_EQ(PluginCount(), 4u);
  }
  // ZELRESIZE_RAW is set by one test and the environment is shared by the whole process, so it is
  // cleared here to keep later tests on the default.
  void TearDown() override {
    UnloadPlugins();
    unsetenv("ZELRESIZE_RAW");
  }

  // Writes through the drive and returns the program-side path the loaders take; cases reuse one
  // name, so each overwrites the last.
  std::string Write(std::string_view name, const Bytes& bytes) {
    drive.WriteFile(name, bytes);
    return drive.ProgramPath(name);
  }

  testkit::TempDrive drive{'C'};
};

// ---- WebP ---------------------------------------------------------------------------------

TEST_F(FormatPluginsTest, WebpPicturesMatchLibwebpsOwnReading) {
  // 23 by 17 gives odd sizes; the alpha picture has a transparent first column and an opaque
  // second one.
  const Rgba opaque = formats::MakeRgba(23, 17, false, 1);
  const Rgba holed = formats::MakeRgba(23, 17, true, 2);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"lossy", formats::EncodeWebp(opaque, false, false)},
      {"lossless", formats::EncodeWebp(opaque, true, false)},
      {"lossy with alpha", formats::EncodeWebp(holed, false, true)},
      {"lossless with alpha", formats::EncodeWebp(holed, true, true)},
      {"animation: its first frame", formats::EncodeAnimatedWebp(holed)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("picture.webp", c.file);
    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    // Even pictures with alpha arrive as 24 bits, which is why the reference is laid over white
    // with Straight.
    EXPECT_EQ(image.Info().biBitCount, 24);
    // For the animation, DecodeWebp yields the first frame over its canvas, so this compares the
    // plug-in against that frame only.
    ExpectPixels(image, formats::DecodeWebp(c.file), Straight);
    // For this small picture the preview still comes back at its full 23 pixels.
    ASSERT_EQ(LoadDibPreview(path, nullptr, 0, image, 10), LoadResult::kLoaded);
    EXPECT_EQ(image.Width(), 23);
    PictureInfoRecord record;
    ASSERT_EQ(ReadPictureInfo(path, record), 1);
    EXPECT_EQ(record.width, 23);
    EXPECT_EQ(record.height, 17);
  }
}

// ---- TIFF ---------------------------------------------------------------------------------

TEST_F(FormatPluginsTest, TiffPagesMatchLibtiffsOwnReading) {
  // Positional fields run name, photometric, bits per sample, alpha, tiled, rows per strip,
  // orientation and second page.
  const formats::TiffCase cases[] = {
      {"rgb 8 in strips", PHOTOMETRIC_RGB, 8},
      {"rgb 16", PHOTOMETRIC_RGB, 16},
      {"rgb 8 with alpha", PHOTOMETRIC_RGB, 8, true},
      {"rgb 16 with alpha, tiled", PHOTOMETRIC_RGB, 16, true, true},
      {"rgb 8 tiled", PHOTOMETRIC_RGB, 8, false, true},
      {"grey 8", PHOTOMETRIC_MINISBLACK, 8},
      {"grey 16", PHOTOMETRIC_MINISBLACK, 16},
      {"grey 8 with alpha", PHOTOMETRIC_MINISBLACK, 8, true},
      {"palette", PHOTOMETRIC_PALETTE, 8},
      {"cmyk 8", PHOTOMETRIC_SEPARATED, 8},
      {"stored bottom row first, in strips", PHOTOMETRIC_RGB, 8, false, false, 3,
       ORIENTATION_BOTLEFT},
      {"stored bottom row first, in one strip", PHOTOMETRIC_RGB, 8, false, false, 64,
       ORIENTATION_BOTLEFT},
      {"two pages: the first is read", PHOTOMETRIC_RGB, 8, false, false, 4, ORIENTATION_TOPLEFT,
       true},
  };
  for (const formats::TiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written at 37 by 21, so neither tiles of 16 nor strips of 3 or 4 rows divide the picture
    // evenly.
    formats::WriteTiff(drive.HostPath("picture.tif"), c, 37, 21);
    const std::string path = drive.ProgramPath("picture.tif");
    Rgba reference;
    // libtiff reads the page into top-left order whatever orientation it was stored in, so the
    // reference is always top row first.
    ASSERT_NO_THROW(reference = formats::DecodeTiff(drive.HostPath("picture.tif")));
    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    // Only grey without alpha stays an 8-bit image; grey with alpha is widened to 24 bits like
    // every colour case.
    const bool grey = c.photometric == PHOTOMETRIC_MINISBLACK && !c.alpha;
    EXPECT_EQ(image.Info().biBitCount, grey ? 8 : 24);
    ExpectPixels(image, reference, Premultiplied);
    // 300 by 150 dots per inch, in dots per metre.
    EXPECT_EQ(image.Info().biXPelsPerMeter, 11811);
    EXPECT_EQ(image.Info().biYPelsPerMeter, 5906);
    PictureInfoRecord record;
    ASSERT_EQ(ReadPictureInfo(path, record), 1);
    EXPECT_EQ(record.width, 37);
    EXPECT_EQ(record.height, 21);
    // For the two-page case this also shows the first page is reported: the second is twice as
    // large.
    EXPECT_EQ(record.bitDepth, grey ? 8 : 24);
  }
}

// libtiff reads no 16-bit CMYK; such a page reads as libtiff reads the same inks at 8 bits.
TEST_F(FormatPluginsTest, SixteenBitCmykTiffsReadAsTheirEightBitInks) {
  const formats::TiffCase cases[] = {
      {.name = "in strips", .photometric = PHOTOMETRIC_SEPARATED, .bitsPerSample = 16},
      {.name = "tiled", .photometric = PHOTOMETRIC_SEPARATED, .bitsPerSample = 16, .tiled = true},
      {.name = "stored bottom row first, right to left",
       .photometric = PHOTOMETRIC_SEPARATED,
       .bitsPerSample = 16,
       .orientation = ORIENTATION_BOTRIGHT},
  };
  // Taken by value so each case can be changed into its 8-bit twin.
  for (formats::TiffCase c : cases) {
    SCOPED_TRACE(c.name);
    // Each 16-bit sample is the 8-bit ink times 257, so its high byte equals the ink in the 8-bit
    // file: ink 200 is stored as 51400, high byte 200.
    c.exactlyWide = true;
    formats::WriteTiff(drive.HostPath("deep.tif"), c, 37, 21);
    c.bitsPerSample = 8;
    formats::WriteTiff(drive.HostPath("shallow.tif"), c, 37, 21);
    DibImage image;
    ASSERT_EQ(LoadDibFile(drive.ProgramPath("deep.tif"), nullptr, 0, image), LoadResult::kLoaded);
    EXPECT_EQ(image.Info().biBitCount, 24);
    // Compared against the 8-bit file's reading, since libtiff offers no reading of the 16-bit
    // one.
    ExpectPixels(image, formats::DecodeTiff(drive.HostPath("shallow.tif")), Premultiplied);
  }
}

// The reference itself is checked once against what was written: 16-bit samples come out as
// their high byte, not as their low one or clipped.
TEST_F(FormatPluginsTest, SixteenBitTiffSamplesBecomeTheirEightBitValues) {
  // Not exactly wide: each 16-bit sample carries a low byte of its own, (pixel index times 37) mod
  // 256.
  formats::WriteTiff(drive.HostPath("deep.tif"), {"rgb 16", PHOTOMETRIC_RGB, 16}, 37, 21);
  DibImage image;
  ASSERT_EQ(LoadDibFile(drive.ProgramPath("deep.tif"), nullptr, 0, image), LoadResult::kLoaded);
  // Seed 7 is the seed WriteTiff uses for the first page, so this rebuilds the very samples
  // written.
  const Rgba written = formats::MakeRgba(37, 21, false, 7);
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{36, 0}, std::pair{18, 10}, std::pair{36, 20}}) {
    const Bgr got = plugintest::PixelAt(image, x, y);
    const std::uint8_t* want = written.At(x, y);
    // Pixel index 1 with red 100 is stored as 100 * 256 + 37 = 25637: the high byte gives 100 and
    // the low byte 37, so only the high byte passes within 1.
    EXPECT_NEAR(got.red, want[0], 1) << x << "," << y;
    EXPECT_NEAR(got.green, want[1], 1) << x << "," << y;
    EXPECT_NEAR(got.blue, want[2], 1) << x << "," << y;
  }
}

// ---- HEIF and AVIF ------------------------------------------------------------------------

TEST_F(FormatPluginsTest, HeifAndAvifPicturesMatchLibheifsOwnReading) {
  const Rgba opaque = formats::MakeRgba(40, 24, false, 4);
  const Rgba holed = formats::MakeRgba(40, 24, true, 5);
  struct Case {
    const char* name;
    formats::HeifCodec codec;
    const Rgba* picture;
    int orientation;
    bool alpha;
  };
  const Case cases[] = {
      {"heic", formats::HeifCodec::kHevc, &opaque, 1, false},
      {"heic with alpha", formats::HeifCodec::kHevc, &holed, 1, true},
      {"heic turned a quarter to the right", formats::HeifCodec::kHevc, &opaque, 6, false},
      {"avif", formats::HeifCodec::kAv1, &opaque, 1, false},
      {"avif with alpha", formats::HeifCodec::kAv1, &holed, 1, true},
      {"avif mirrored", formats::HeifCodec::kAv1, &opaque, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing encoder counts as a failure and the case is passed over; the later cases still
    // run.
    if (!formats::CanEncodeHeif(c.codec)) {
      ADD_FAILURE() << "libheif has no encoder for this codec here";
      continue;
    }
    const Bytes file = formats::EncodeHeif(*c.picture, c.codec, c.orientation, c.alpha);
    const std::string path = Write("picture.heic", file);
    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    // The reference reads the file through libheif with its default options, so orientation and
    // alpha are compared as libheif delivers them.
    ExpectPixels(image, formats::DecodeHeif(file), Straight);
    PictureInfoRecord record;
    ASSERT_EQ(ReadPictureInfo(path, record), 1);
    // The info record must agree with the decoded picture, which for the turned case is the size
    // after turning.
    EXPECT_EQ(record.width, image.Width());
    EXPECT_EQ(record.height, static_cast<std::int32_t>(image.AbsHeight()));
  }
}

// The rotation box is obeyed, checked without libheif's reading: red grows to the right and green
// downwards in the stored picture; a quarter turn to the right puts red growing downwards and
// green growing to the left.
TEST_F(FormatPluginsTest, AHeifWithARotationBoxIsDeliveredTurned) {
  // In MakeRgba's pattern, red ramps with x and green with y, which is what the brightness
  // comparisons below rely on.
  const Rgba stored = formats::MakeRgba(48, 32, false, 6);
  // Falls back to AV1 where libheif has no HEVC encoder.
  const formats::HeifCodec codec = formats::CanEncodeHeif(formats::HeifCodec::kHevc)
                                       ? formats::HeifCodec::kHevc
                                       : formats::HeifCodec::kAv1;
  const std::string path = Write("turned.heic", formats::EncodeHeif(stored, codec, 6, false));
  PictureInfoRecord record;
  ASSERT_EQ(ReadPictureInfo(path, record), 1);
  // The stored 48 by 32 is reported as 32 by 48 once turned.
  EXPECT_EQ(record.width, 32);
  EXPECT_EQ(record.height, 48);
  DibImage image;
  ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
  ASSERT_EQ(image.Width(), 32);
  ASSERT_EQ(image.AbsHeight(), 48u);
  // Down the middle column, red near the bottom must beat red near the top by more than 150.
  EXPECT_LT(plugintest::PixelAt(image, 16, 2).red + 150, plugintest::PixelAt(image, 16, 45).red);
  // Across the middle row, green at the left must beat green at the right by more than 150.
  EXPECT_GT(plugintest::PixelAt(image, 2, 24).green,
            plugintest::PixelAt(image, 29, 24).green + 150);
}

// A picture made of tiles reads as libheif reads it. One whose declarations disagree is refused
// from its boxes, before libheif allocates by them: the host is told only the size box, and a
// file of a kilobyte could otherwise cost gigabytes.
TEST_F(FormatPluginsTest, TiledHeifPicturesAreReadAndTheirDeclaredSizesChecked) {
  const formats::HeifCodec codec = formats::CanEncodeHeif(formats::HeifCodec::kHevc)
                                       ? formats::HeifCodec::kHevc
                                       : formats::HeifCodec::kAv1;
  // One 40 by 24 coded picture serves as the tile image for every grid below.
  const Bytes tile = formats::EncodeHeif(formats::MakeRgba(40, 24, false, 8), codec, 1, false);
  formats::HeifGrid sound;
  // The sound grid's canvas and size box agree at 70 by 40.
  sound.canvasWidth = sound.sizeWidth = 70;
  sound.canvasHeight = sound.sizeHeight = 40;
  {
    const Bytes file = formats::MakeHeifGrid(tile, sound);
    const std::string path = Write("grid.heic", file);
    PictureInfoRecord record;
    ASSERT_EQ(ReadPictureInfo(path, record), 1);
    EXPECT_EQ(record.width, 70);
    EXPECT_EQ(record.height, 40);
    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    ExpectPixels(image, formats::DecodeHeif(file), Straight);
  }

  // Copies the sound grid and applies one change, so each damaged case differs from the sound one
  // in a single respect.
  const auto with = [&](auto change) {
    formats::HeifGrid grid = sound;
    change(grid);
    return grid;
  };
  const struct {
    const char* name;
    formats::HeifGrid grid;
  } cases[] = {
      {"a canvas larger than its size box",
       with([](auto& g) { g.canvasWidth = g.canvasHeight = 8000; })},
      {"an alpha canvas far larger than its picture", with([](auto& g) {
         g.alpha = true;
         g.alphaCanvasWidth = 26725;
         g.alphaCanvasHeight = 30328;
       })},
      {"more tiles named than rows times columns", with([](auto& g) { g.tileReferences = 5; })},
      {"tiles declaring far more pixels than their canvas",
       with([](auto& g) { g.tileWidth = g.tileHeight = 4000; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("damaged.heic", formats::MakeHeifGrid(tile, c.grid));
    PictureInfoRecord record;
    // Refused both when only the size is asked for and when the picture is loaded.
    EXPECT_NE(ReadPictureInfo(path, record), 1);
    DibImage image;
    EXPECT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kDecoderFailure);
  }
}

// ---- Camera raw ---------------------------------------------------------------------------

TEST_F(FormatPluginsTest, ARawFileIsDevelopedAsLibrawDevelopsIt) {
  // Orientation right-top means the camera was turned, so the developed 32 by 24 comes out 24
  // wide.
  for (const int orientation : {ORIENTATION_TOPLEFT, ORIENTATION_RIGHTTOP}) {
    SCOPED_TRACE(orientation);
    formats::WriteDng(drive.HostPath("photo.dng"), {32, 24, orientation});
    // The reference is LibRaw's own development with the camera's white balance at 8 bits.
    const Rgba reference = formats::DevelopRaw(drive.HostPath("photo.dng"));
    const bool turned = orientation == ORIENTATION_RIGHTTOP;
    EXPECT_EQ(reference.width, turned ? 24 : 32);
    const std::string path = drive.ProgramPath("photo.dng");
    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    ExpectPixels(image, reference, Straight);
    PictureInfoRecord record;
    ASSERT_EQ(ReadPictureInfo(path, record), 1);
    EXPECT_EQ(record.width, reference.width);
    EXPECT_EQ(record.height, reference.height);
  }
}

// The embedded preview: for thumbnails always, for the picture itself when asked; turned as the
// camera was held. A file without one is developed instead.
TEST_F(FormatPluginsTest, ARawFilesEmbeddedPreviewServesThumbnailsAndWhenAsked) {
  // 32 by 24 raw data turned right-top, with an embedded preview of 16 by 12.
  formats::WriteDng(drive.HostPath("photo.dng"), {32, 24, ORIENTATION_RIGHTTOP, true, 16, 12});
  const Rgba thumbnail = formats::RawThumbnail(drive.HostPath("photo.dng"));
  ASSERT_EQ(thumbnail.width, 16);
  const std::string path = drive.ProgramPath("photo.dng");
  // A quarter turn to the right: the preview's pixel (x, y) lands at (11 - y, x).
  const auto expectTurned = [&](const DibImage& image) {
    ASSERT_EQ(image.Width(), 12);
    ASSERT_EQ(image.AbsHeight(), 16u);
    int wrong = 0;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (plugintest::PixelAt(image, 11 - y, x) != Straight(thumbnail.At(x, y))) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  };

  DibImage image;
  ASSERT_EQ(LoadDibPreview(path, nullptr, 0, image, 10), LoadResult::kLoaded);
  expectTurned(image);
  ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
  // Without the variable, the picture itself is developed from the raw data and turned: 24 wide.
  EXPECT_EQ(image.Width(), 24);  // developed by default

  // Set for the rest of this test; TearDown clears it again.
  setenv("ZELRESIZE_RAW", "preview", 1);
  ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
  expectTurned(image);
  PictureInfoRecord record;
  // With the preview chosen, the reported size is the turned preview's too.
  ASSERT_EQ(ReadPictureInfo(path, record), 1);
  EXPECT_EQ(record.width, 12);
  EXPECT_EQ(record.height, 16);

  formats::WriteDng(drive.HostPath("bare.dng"), {32, 24, ORIENTATION_TOPLEFT, false});
  ASSERT_EQ(LoadDibFile(drive.ProgramPath("bare.dng"), nullptr, 0, image), LoadResult::kLoaded);
  // Without an embedded preview both the full load and the thumbnail are developed at full size.
  EXPECT_EQ(image.Width(), 32);
  ASSERT_EQ(LoadDibPreview(drive.ProgramPath("bare.dng"), nullptr, 0, image, 10),
            LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 32);
}

// A raw file is a TIFF inside: named as a raw file it is developed, never read as the small TIFF
// its first directory holds; a plain TIFF is not taken for a raw file.
TEST_F(FormatPluginsTest, RawFilesAndTiffsGoToTheirOwnPlugins) {
  formats::WriteDng(drive.HostPath("photo.dng"), {32, 24});
  formats::WriteDng(drive.HostPath("photo-as.tif"), {32, 24});
  formats::WriteTiff(drive.HostPath("scan.tif"), {"rgb", PHOTOMETRIC_RGB, 8}, 10, 8);
  formats::WriteTiff(drive.HostPath("scan.nef"), {"rgb", PHOTOMETRIC_RGB, 8}, 10, 8);
  const struct {
    const char* name;
    LoadResult result;
    int width;
  } cases[] = {
      {"photo.dng", LoadResult::kLoaded, 32},
      {"photo-as.tif", LoadResult::kLoaded, 16},  // a TIFF by its name: its first page
      {"scan.tif", LoadResult::kLoaded, 10},
      {"scan.nef", LoadResult::kDecoderFailure, 0},  // LibRaw knows no camera in it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibImage image;
    ASSERT_EQ(LoadDibFile(drive.ProgramPath(c.name), nullptr, 0, image), c.result);
    // A refused file must leave the image empty.
    if (IsLoaded(c.result)) {
      EXPECT_EQ(image.Width(), c.width);
    } else {
      EXPECT_TRUE(image.IsEmpty());
    }
  }
}

// ---- Every plug-in ------------------------------------------------------------------------

Bytes Cut(const Bytes& file, std::size_t keep) { return Bytes(file.begin(), file.begin() + keep); }

Bytes FileBytes(const testkit::TempDrive& drive, std::string_view name) {
  // Dereferences the read result, so the file must exist.
  const std::string text = *drive.ReadFile(name);
  return Bytes(text.begin(), text.end());
}

// Damaged files fail cleanly, and a picture declaring more pixels than the limit is refused from
// its header, before anything is decoded.
TEST_F(FormatPluginsTest, DamagedAndOversizedFilesAreRefusedCleanly) {
  const Rgba picture = formats::MakeRgba(40, 30, false, 9);
  const Bytes webp = formats::EncodeWebp(picture, true, false);
  // The lossless header's 14-bit sizes made 16384 x 16384: over the default pixel limit.
  Bytes hugeWebp = webp;
  // Width and height minus one, both 16383, fill the low 28 bits; bit 4 of the original byte 24 is
  // kept as bit 28, and the word goes little-endian into bytes 21 to 24.
  const std::uint32_t bits = (16383u | 16383u << 14) | (hugeWebp[24] & 0x10u) << 24;
  for (int i = 0; i < 4; ++i) hugeWebp[21 + i] = static_cast<std::uint8_t>(bits >> (8 * i));

  formats::WriteTiff(drive.HostPath("t.tif"), {"rgb", PHOTOMETRIC_RGB, 8}, 40, 30);
  const Bytes tiff = FileBytes(drive, "t.tif");
  // A 60000 by 60000 RGB page whose single strip holds only 16 bytes: just the header declares the
  // size, so only a header check can report it too large.
  TIFF* huge = TIFFOpen(drive.HostPath("huge.tif").c_str(), "w");
  TIFFSetField(huge, TIFFTAG_IMAGEWIDTH, 60000);
  TIFFSetField(huge, TIFFTAG_IMAGELENGTH, 60000);
  TIFFSetField(huge, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(huge, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(huge, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(huge, TIFFTAG_ROWSPERSTRIP, 60000);
  std::uint8_t few[16] = {};
  TIFFWriteRawStrip(huge, 0, few, sizeof few);
  TIFFClose(huge);
  const Bytes hugeTiff = FileBytes(drive, "huge.tif");

  const formats::HeifCodec codec = formats::CanEncodeHeif(formats::HeifCodec::kHevc)
                                       ? formats::HeifCodec::kHevc
                                       : formats::HeifCodec::kAv1;
  const Bytes heif = formats::EncodeHeif(picture, codec, 1, false);
  // The size box ("ispe") made 30000 x 30000.
  Bytes hugeHeif = heif;
  // Stopping at i + 16 keeps the writes, which reach i + 15, inside the file; every "ispe" found
  // is changed.
  for (std::size_t i = 0; i + 16 < hugeHeif.size(); ++i) {
    if (std::memcmp(&hugeHeif[i], "ispe", 4) == 0) {
      // After the four-letter type come four bytes of version and flags, then the 32-bit
      // big-endian width at i + 8 and height at i + 12.
      for (std::size_t at : {i + 8, i + 12}) {
        hugeHeif[at] = 0;
        hugeHeif[at + 1] = 0;
        hugeHeif[at + 2] = 0x75;
        hugeHeif[at + 3] = 0x30;
      }
    }
  }
  formats::WriteDng(drive.HostPath("r.dng"), {32, 24, 1, false});
  const Bytes dng = FileBytes(drive, "r.dng");

  const struct {
    const char* name;
    Bytes bytes;
    LoadResult result;
  } cases[] = {
      {"truncated.webp", Cut(webp, webp.size() / 2), LoadResult::kDecoderFailure},
      {"header-only.webp", Cut(webp, 30), LoadResult::kDecoderFailure},
      {"huge.webp", hugeWebp, LoadResult::kTooLarge},
      {"truncated.tif", Cut(tiff, tiff.size() / 3), LoadResult::kDecoderFailure},
      {"signature-only.tif", Cut(tiff, 8), LoadResult::kDecoderFailure},
      {"huge.tif", hugeTiff, LoadResult::kTooLarge},
      {"truncated.heic", Cut(heif, heif.size() / 2), LoadResult::kDecoderFailure},
      {"huge.heic", hugeHeif, LoadResult::kTooLarge},
      {"truncated.dng", Cut(dng, dng.size() / 2), LoadResult::kDecoderFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    DibImage image;
    EXPECT_EQ(LoadDibFile(path, nullptr, 0, image), c.result);
    // Checked after the full load only; the preview must fail with the same result.
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(LoadDibPreview(path, nullptr, 0, image, 100), c.result);
  }
}

// The callback is a plain function pointer with no place for state, so its calls are recorded in
// these globals.
std::vector<std::pair<int, int>> progressCalls;
int stopAfter = -1;
int RecordProgress(int current, int total, std::intptr_t userData) {
  EXPECT_EQ(userData, 77);
  progressCalls.emplace_back(current, total);
  // Asks to stop (1) once more calls have arrived than stopAfter allows; -1 never stops, 0 stops
  // on the first call.
  return stopAfter >= 0 && static_cast<int>(progressCalls.size()) > stopAfter ? 1 : 0;
}

TEST_F(FormatPluginsTest, PluginsReportProgressAndStopOnRequest) {
  const Rgba picture = formats::MakeRgba(64, 200, false, 10);
  formats::WriteTiff(drive.HostPath("p.tif"), {"rgb", PHOTOMETRIC_RGB, 8}, 64, 200);
  formats::WriteDng(drive.HostPath("p.dng"), {64, 48});
  const formats::HeifCodec codec = formats::CanEncodeHeif(formats::HeifCodec::kHevc)
                                       ? formats::HeifCodec::kHevc
                                       : formats::HeifCodec::kAv1;
  const struct {
    const char* name;
    const char* plugin;
    Bytes bytes;
  } cases[] = {
      {"webp", WEBP_PLUGIN_PATH, formats::EncodeWebp(picture, false, false)},
      {"tiff", TIFF_PLUGIN_PATH, FileBytes(drive, "p.tif")},
      {"heif", HEIF_PLUGIN_PATH, formats::EncodeHeif(picture, codec, 1, false)},
      {"raw", RAW_PLUGIN_PATH, FileBytes(drive, "p.dng")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each plug-in's library is opened directly and its GetPicture called on the file's bytes held
    // in memory.
    platform::Library library = platform::Library::Open(*platform::ProgramPathOf(c.plugin));
    const auto getPicture = reinterpret_cast<ZelSpiGetPictureFn>(library.Symbol("GetPicture"));
    ASSERT_NE(getPicture, nullptr);
    auto* source = reinterpret_cast<const char*>(c.bytes.data());
    const auto size = static_cast<std::intptr_t>(c.bytes.size());

    progressCalls.clear();
    stopAfter = -1;
    void* header = nullptr;
    void* pixels = nullptr;
    ASSERT_EQ(getPicture(source, size, ZEL_SPI_INPUT_MEMORY, &header, &pixels, RecordProgress, 77),
              0);
    // The plug-in hands over both buffers; the test releases them with std::free.
    std::free(header);
    std::free(pixels);
    ASSERT_GE(progressCalls.size(), 2u);
    // The first call fixes the total; later calls must climb strictly and the last must reach
    // (total, total).
    const int total = progressCalls.front().second;
    EXPECT_EQ(progressCalls.front().first, 0);
    EXPECT_EQ(progressCalls.back(), std::make_pair(total, total));
    for (std::size_t i = 1; i < progressCalls.size(); ++i) {
      EXPECT_GT(progressCalls[i].first, progressCalls[i - 1].first);
    }

    progressCalls.clear();
    stopAfter = 0;
    // Both are set to a non-null value so the checks below show a cancelled call resets them to
    // null.
    header = pixels = reinterpret_cast<void*>(1);
    EXPECT_EQ(getPicture(source, size, ZEL_SPI_INPUT_MEMORY, &header, &pixels, RecordProgress, 77),
              ZEL_SPI_CANCELLED);
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(pixels, nullptr);
    // Stopping on the first call must end the work there, with no further progress calls.
    EXPECT_EQ(progressCalls.size(), 1u);
  }
}

}  // namespace
}  // namespace zel
