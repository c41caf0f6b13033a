// --colour, --strip and --keep-metadata LIST on JPEGs the tests write: a wide-gamut RGB profile, a
// grey one and a CMYK one, all made with the colour engine; EXIF data with the picture's size and
// a GPS position, XMP and comments. The program's colours are checked against the colour engine's
// own conversion of the decoded source, on the road that streams a picture and the one that
// holds it whole.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "codec/colour_profile.h"
#include "codec/exif.h"
#include "codec/jpeg_metadata.h"
#include "imagein/loader_dispatch.h"
#include "imageproc/dib_convert.h"
#include "imageproc/transform.h"
#include "tests/cli/cli_runner.h"
#include "tests/codec/metadata_fixture.h"
#include "tests/codec/profile_fixture.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using jpeg::Marker;
using testing::JpegKind;

// The source picture's size, used by the ramps, by every expected picture and in the EXIF block of
// the metadata test; with no size options the picture command is expected to write half of it, 32
// by 24.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Smooth ramps, so that the codec changes little and every channel takes many values.
std::string SourceJpeg(JpegKind kind) {
  // Channel c of pixel (x, y) comes from the lambda, so one call yields grey, RGB or four-channel
  // sources with the same ramps; grey and RGB kinds are assumed to use only the first channels.
  return testing::EncodeJpeg(kWidth, kHeight, kind,
                             [](int x, int y, int c) {
                               // Each ramp spans the picture. Red runs from 0 at x = 0 to 255 at x
                               // = 63, where 32 gives 8160 / 63 = 129. Green runs down the rows,
                               // blue along the diagonal over x + y from 0 to 110, and the fourth
                               // runs from 40 to 40 + 47 * 2 = 134.
                               const int ramps[4] = {
                                   x * 255 / (kWidth - 1), y * 255 / (kHeight - 1),
                                   (x + y) * 255 / (kWidth + kHeight - 2), 40 + y * 2};
                               // Every ramp stays within 0 to 255, so the cast keeps the value
                               // unchanged.
                               return static_cast<std::uint8_t>(ramps[c]);
                             },
                             {100, false});
}

// Cuts the profile into the markers that carry it. value() takes the result unchecked, so every
// profile given here must fit into markers; the 300-byte damaged one included.
std::vector<Marker> ProfileMarkers(const std::vector<std::uint8_t>& profile) {
  return jpeg::IccMarkers(profile).value();
}

// The source's samples as the codec decodes them: grey levels, red, green, blue, or the inks as
// stored.
std::vector<std::uint8_t> DecodedSamples(const std::string& jpeg) {
  // Decodes with libjpeg straight from memory, so the expected colours come from the same samples
  // the program would read, before any profile is applied.
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  // Four-channel sources are asked for CMYK, so a YCCK stream comes out as inks, four bytes a
  // pixel, which is what a CMYK profile takes as input. Other sources keep libjpeg's default
  // output.
  if (cinfo.jpeg_color_space == JCS_YCCK || cinfo.jpeg_color_space == JCS_CMYK) {
    cinfo.out_color_space = JCS_CMYK;
  }
  jpeg_start_decompress(&cinfo);
  // One decoded row, e.g. 64 * 3 = 192 bytes for RGB, 64 * 4 = 256 for inks and 64 for grey.
  const std::size_t rowBytes = cinfo.output_width * cinfo.output_components;
  std::vector<std::uint8_t> samples(rowBytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each scanline lands at its own offset in the flat buffer, so the result is rows top to
    // bottom with no padding.
    JSAMPROW row = samples.data() + rowBytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  // Finishing before destroying lets libjpeg read the rest of the stream and then free its memory;
  // the samples are already copied out.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return samples;
}

// Red, green, blue bytes as a 24-bit picture stored top line first.
DibImage PictureOf(const std::vector<std::uint8_t>& rgb, int width, int height) {
  // The negative height makes the picture store its top line first. The last argument is passed as
  // 0 here and nowhere read by this file.
  DibImage picture = MakeDib(width, -height, 24, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Source index of pixel (x, y) in the packed RGB bytes; the size_t cast keeps the
      // multiplication by 3 from overflowing int.
      const std::uint8_t* from = &rgb[3 * static_cast<std::size_t>(y * width + x)];
      std::uint8_t* to = picture.LineFromTop(static_cast<std::uint32_t>(y)) + 3 * x;
      // The 24-bit picture stores blue, green, red, so the bytes are reversed.
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return picture;
}

// The largest difference of any channel, and the mean one; a failure when the sizes differ.
::testing::AssertionResult Within(const DibImage& got, const DibImage& want, int most,
                                  double mean = 1.0) {
  // A load that failed or a picture of the wrong size is reported before any line is read, so a
  // missing output never reads past the expected picture's rows.
  if (got.IsEmpty() || got.Width() != want.Width() || got.AbsHeight() != want.AbsHeight()) {
    return ::testing::AssertionFailure() << "not the size expected";
  }
  int largest = 0;
  double sum = 0;
  for (std::uint32_t y = 0; y < want.AbsHeight(); ++y) {
    // Only the 3 * width bytes of pixels are compared, leaving out any padding at a line's end.
    for (int i = 0; i < 3 * want.Width(); ++i) {
      const int difference = std::abs(got.LineFromTop(y)[i] - want.LineFromTop(y)[i]);
      largest = std::max(largest, difference);
      sum += difference;
    }
  }
  // The mean is taken over every channel sample, e.g. 3 * 64 * 48 = 9216 for the full source.
  const double average = sum / (3.0 * want.Width() * want.AbsHeight());
  // Both limits must hold: one pixel far off fails on the largest difference, and many slightly
  // off fail on the mean.
  if (largest > most || average > mean) {
    return ::testing::AssertionFailure()
           << "differs by up to " << largest << ", " << average << " on average";
  }
  return ::testing::AssertionSuccess();
}

class ColourOptionsTest : public ::testing::Test {
 protected:
  // gtest builds a fresh fixture for each test, so each test starts with an empty temporary drive
  // C.
  testkit::TempDrive drive{'C'};

  test::CliRun Picture(const std::string& in, const std::string& out,
                       const std::vector<std::string>& options) {
    // The old output is removed first, so a run that writes nothing cannot leave an earlier file
    // to be read and pass.
    std::filesystem::remove(drive.HostPath(out));
    // Both names are given as paths on drive C, followed by the case's options.
    std::vector<std::string> args = {"picture", "C:\\" + in, "C:\\" + out};
    args.insert(args.end(), options.begin(), options.end());
    return test::RunCliOn(drive, args);
  }

  // Loads through the program's own loader and widens to 24 bits, so Within can compare three
  // bytes a pixel. A failed load only records the failure and returns an empty picture, which
  // Within then reports as the wrong size.
  DibImage Read(const std::string& name) const {
    DibImage picture;
    EXPECT_EQ(LoadDibFile(drive.ProgramPath(name), nullptr, 0, picture), LoadResult::kLoaded)
        << name;
    EXPECT_TRUE(ConvertDibTo24(picture));
    return picture;
  }

  std::vector<Marker> MarkersOfFile(const std::string& name) const {
    // A missing file reads as empty text, which yields no markers, so every part counts as absent.
    return testing::MarkersOf(drive.ReadFile(name).value_or(""));
  }
};

// Each profile kind is run through the program and compared, within one step per channel, with the
// colour engine's own conversion of the decoded samples.
TEST_F(ColourOptionsTest, ConvertedColoursAreTheColourEnginesConversionOfTheSource) {
  const struct {
    const char* what;
    JpegKind kind;
    std::vector<std::uint8_t> profile;
    std::vector<std::string> options;
  } cases[] = {
      {"wide RGB, --colour srgb",
       JpegKind::Colour,
       testing::WideRgbProfile(),
       {"--colour", "srgb"}},
      // A BMP file carries no profile: the colours are converted to keep them true.
      {"wide RGB, kept", JpegKind::Colour, testing::WideRgbProfile(), {}},
      {"grey", JpegKind::Grey, testing::GreyProfile(), {"--colour", "srgb"}},
      {"CMYK", JpegKind::Cmyk, testing::CmykProfile(), {}},
      {"YCCK", JpegKind::Ycck, testing::CmykProfile(), {"--colour", "srgb"}},
  };
  for (const auto& c : cases) {
    const std::string source = SourceJpeg(c.kind);
    // The source is the same encoded picture with the profile's markers added, so its pixels are
    // the ones DecodedSamples reads from the bare source below.
    ASSERT_TRUE(drive.WriteFile("in.jpg", testing::WithMarkers(source, ProfileMarkers(c.profile))));
    // The expected colours are the engine's conversion of the bare source's samples, taken with
    // the case's profile.
    const std::vector<std::uint8_t> expected =
        testing::EngineToSrgb(c.profile, DecodedSamples(source));
    // A JPEG is streamed unless it is turned a quarter and keeps its size.
    for (const int code : {kTransformNone, kTransformClockwise}) {
      // 100 by 100 keeps the source size, which the check demands: the expected picture is 64 by
      // 48 before turning.
      std::vector<std::string> options = {"--width", "100",         "--height",
                                          "100",     "--transform", std::to_string(code)};
      options.insert(options.end(), c.options.begin(), c.options.end());
      const test::CliRun run = Picture("in.jpg", "out.bmp", options);
      ASSERT_EQ(run.status, 0) << c.what << run.err;
      EXPECT_EQ(run.err, "") << c.what;
      // The expected picture is turned with the same code as the run, so a clockwise run is
      // checked against a 48 by 64 picture.
      DibImage turned = PictureOf(expected, kWidth, kHeight);
      ASSERT_EQ(ApplyTransformCode(turned, code), 1);
      EXPECT_TRUE(Within(Read("out.bmp"), turned, 1)) << c.what << ", code " << code;
    }
  }
}

// Three transform codes reach the program's several roads for a resized picture; a resized output
// converted with the profile must match the engine's conversion of the same resize done without
// one.
TEST_F(ColourOptionsTest, ColoursOfAResizedPictureAreConvertedOnEveryRoad) {
  // Resized, the rows are converted as they are written: the converted output is the engine's
  // conversion of the output of the same picture without a profile.
  const std::string source = SourceJpeg(JpegKind::Colour);
  // Both sources hold the same pixels; only the wide one carries the profile.
  const std::vector<std::uint8_t> profile = testing::WideRgbProfile();
  ASSERT_TRUE(drive.WriteFile("plain.jpg", source));
  ASSERT_TRUE(drive.WriteFile("wide.jpg", testing::WithMarkers(source, ProfileMarkers(profile))));
  // Streamed with its lines turned, streamed a band of columns at a time, and whole.
  for (const int code : {kTransformHalfTurn, kTransformClockwise, kTransformTranspose}) {
    const std::vector<std::string> options = {
        "--width", "60", "--height", "60", "--transform", std::to_string(code), "--colour", "srgb"};
    ASSERT_EQ(Picture("plain.jpg", "plain.bmp", options).status, 0);
    ASSERT_EQ(Picture("wide.jpg", "wide.bmp", options).status, 0);
    // The plain output's pixels are unpacked from blue, green, red into red, green, blue, the
    // order the engine takes.
    const DibImage plain = Read("plain.bmp");
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t y = 0; y < plain.AbsHeight(); ++y) {
      for (int x = 0; x < plain.Width(); ++x) {
        const std::uint8_t* p = plain.LineFromTop(y) + 3 * x;
        rgb.insert(rgb.end(), {p[2], p[1], p[0]});
      }
    }
    const DibImage expected = PictureOf(testing::EngineToSrgb(profile, rgb), plain.Width(),
                                        static_cast<int>(plain.AbsHeight()));
    // Within one step: the conversion is applied to the resized rows, not to the source before
    // resizing.
    EXPECT_TRUE(Within(Read("wide.bmp"), expected, 1)) << "code " << code;
  }
  // Written straight into a JPEG file as the rows come: as close as the codec's losses allow (its
  // halved colour resolution moves a few pixels far; left as read, the colours would lie some 10
  // steps off on average).
  ASSERT_EQ(Picture("plain.jpg", "plain.bmp", {"--width", "100", "--height", "100"}).status, 0);
  // At full size and quality 100, so the expected picture is the engine's conversion of the whole
  // decoded source, 64 by 48.
  ASSERT_EQ(Picture("wide.jpg", "converted.jpg",
                    {"--width", "100", "--height", "100", "--colour", "srgb", "--quality", "100"})
                .status,
            0);
  const DibImage expected =
      PictureOf(testing::EngineToSrgb(profile, DecodedSamples(source)), kWidth, kHeight);
  // Up to 32 steps on a single channel but at most 1.5 on average, the codec's losses given room.
  EXPECT_TRUE(Within(Read("converted.jpg"), expected, 32, 1.5));
}

TEST_F(ColourOptionsTest, OnlyTheSourcesRgbProfileIsEverWrittenAndOnlyWhenKept) {
  // The two warnings the program gives; each source below expects at most one of them.
  const char* damaged = "its ICC profile is incomplete or damaged and was not used";
  const char* misfit = "its ICC profile is for other colours than the picture's and was not used";
  // A profile whose colours do not match the picture's, or one that is damaged, is expected to
  // bring its warning on every choice and never be written.
  const struct {
    const char* name;
    JpegKind kind;
    std::vector<std::uint8_t> profile;
    const char* warning;  // null: none
  } sources[] = {
      {"wide.jpg", JpegKind::Colour, testing::WideRgbProfile(), nullptr},
      {"grey.jpg", JpegKind::Grey, testing::GreyProfile(), nullptr},
      {"cmyk.jpg", JpegKind::Cmyk, testing::CmykProfile(), nullptr},
      {"grey-on-colour.jpg", JpegKind::Colour, testing::GreyProfile(), misfit},
      {"cmyk-on-colour.jpg", JpegKind::Colour, testing::CmykProfile(), misfit},
      {"rgb-on-cmyk.jpg", JpegKind::Cmyk, testing::WideRgbProfile(), misfit},
      {"damaged.jpg", JpegKind::Colour, std::vector<std::uint8_t>(300, 'p'), damaged},
  };
  // Whether each set of options would keep a usable RGB profile.
  const struct {
    std::vector<std::string> options;
    bool keepsProfile;
  } choices[] = {
      {{}, true},
      {{"--colour", "keep"}, true},
      {{"--keep-metadata"}, true},
      {{"--keep-metadata", "all"}, true},
      {{"--colour", "srgb"}, false},
      {{"--keep-metadata", "exif"}, false},
      {{"--strip"}, false},
  };
  for (const auto& source : sources) {
    ASSERT_TRUE(drive.WriteFile(source.name, testing::WithMarkers(SourceJpeg(source.kind),
                                                                  ProfileMarkers(source.profile))));
    for (const auto& choice : choices) {
      // The source's name and the options, shown with any failure.
      const std::string what = source.name + (" " + ::testing::PrintToString(choice.options));
      const test::CliRun run = Picture(source.name, "out.jpg", choice.options);
      ASSERT_EQ(run.status, 0) << what << run.err;
      if (source.warning) {
        // A warning is only searched for within the error output, so other text may surround it.
        EXPECT_NE(run.err.find(source.warning), std::string::npos) << what << run.err;
      } else {
        EXPECT_EQ(run.err, "") << what;
      }
      const std::vector<std::uint8_t> written = testing::ProfileOf(MarkersOfFile("out.jpg"));
      // Only the RGB source with its matching RGB profile ever has one written: grey and CMYK
      // profiles are dropped even when kept, since the output is RGB.
      const bool kept = choice.keepsProfile && source.name == std::string("wide.jpg");
      // When kept, the written profile must equal the source's byte for byte; otherwise none may
      // be written.
      EXPECT_EQ(written, kept ? source.profile : std::vector<std::uint8_t>{}) << what;
    }
  }
}

// The output's PixelXDimension and PixelYDimension, read from its EXIF block.
std::pair<std::uint32_t, std::uint32_t> ExifSize(const std::vector<std::uint8_t>& payload) {
  // Reads the size from the two entries the parser found. A missing block or entry gives 0 by 0,
  // which matches no expected size.
  const auto block = exif::ParseExif(payload);
  if (!block || !block->pixelWidthAt || !block->pixelHeightAt) return {0, 0};
  // An entry's type sits 2 bytes in, and its value 8 bytes in. Type 3 is a 16-bit SHORT; any other
  // is read as 32 bits.
  const auto value = [&](std::size_t entry) -> std::uint32_t {
    return testing::Get16(payload, entry + 2) == 3 ? testing::Get16(payload, entry + 8)
                                                   : testing::Get32(payload, entry + 8);
  };
  return {value(*block->pixelWidthAt), value(*block->pixelHeightAt)};
}

TEST_F(ColourOptionsTest, KeepMetadataKeepsTheChosenPartsSizedAsWritten) {
  // The explicit length 41 counts the identifier, its zero byte and the packet; a constructor
  // stopping at the zero byte would keep only the identifier.
  const std::string xmpText("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);
  const std::vector<std::uint8_t> xmp(xmpText.begin(), xmpText.end());
  const std::vector<std::uint8_t> comment = {'s', 'e', 'a'};
  // The EXIF block carries a GPS position and the source's 64 by 48 size, which the program is
  // expected to rewrite to the size it writes.
  std::vector<Marker> markers = {{jpeg::kMarkerApp1, testing::GpsExifPayload(true, 64, 48)},
                                 {jpeg::kMarkerApp1, xmp},
                                 {jpeg::kMarkerComment, comment}};
  const std::vector<std::uint8_t> profile = testing::WideRgbProfile();
  // The profile's chunks go after the other parts, each appended as its own marker.
  for (const Marker& chunk : ProfileMarkers(profile)) markers.push_back(chunk);
  ASSERT_TRUE(
      drive.WriteFile("in.jpg", testing::WithMarkers(SourceJpeg(JpegKind::Colour), markers)));
  // For each choice, which parts must be written and the picture's size in pixels.
  const struct {
    std::vector<std::string> options;
    bool exif, gps, xmp, comment, icc;
    std::pair<std::uint32_t, std::uint32_t> size;
  } cases[] = {
      {{}, false, false, false, false, true, {32, 24}},
      {{"--keep-metadata"}, true, false, false, false, true, {32, 24}},
      {{"--keep-metadata", "exif"}, true, false, false, false, false, {32, 24}},
      {{"--keep-metadata", "exif,gps"}, true, true, false, false, false, {32, 24}},
      {{"--keep-metadata", "comment,icc"}, false, false, false, true, true, {32, 24}},
      {{"--keep-metadata", "all"}, true, true, true, true, true, {32, 24}},
      {{"--strip"}, false, false, false, false, false, {32, 24}},
      // Turned a quarter: streamed a band at a time, and whole when the size is kept.
      {{"--keep-metadata", "exif", "--transform", "1"}, true, false, false, false, false, {24, 32}},
      {{"--keep-metadata", "exif", "--transform", "3", "--width", "100", "--height", "100"},
       true,
       false,
       false,
       false,
       false,
       {48, 64}},
  };
  for (const auto& c : cases) {
    const std::string what = ::testing::PrintToString(c.options);
    const test::CliRun run = Picture("in.jpg", "out.jpg", c.options);
    ASSERT_EQ(run.status, 0) << what << run.err;
    EXPECT_EQ(run.err, "") << what;
    const std::vector<Marker> written = MarkersOfFile("out.jpg");
    std::vector<Marker> exifs, xmps;
    // Any APP1 that is not EXIF is counted as XMP, the only other APP1 the source holds.
    for (const Marker& app1 : testing::Only(written, jpeg::kMarkerApp1)) {
      (exif::IsExifPayload(app1.payload) ? exifs : xmps).push_back(app1);
    }
    ASSERT_EQ(exifs.size(), c.exif ? 1u : 0u) << what;
    if (c.exif) {
      const auto block = exif::ParseExif(exifs[0].payload);
      ASSERT_TRUE(block) << what;
      EXPECT_EQ(!block->gpsEntries.empty(), c.gps) << what;
      // The EXIF size must match both the expected size and the size the written picture actually
      // loads at.
      EXPECT_EQ(ExifSize(exifs[0].payload), c.size) << what;
      const DibImage picture = Read("out.jpg");
      EXPECT_EQ(std::pair(static_cast<std::uint32_t>(picture.Width()), picture.AbsHeight()), c.size)
          << what;
    }
    EXPECT_EQ(xmps.size(), c.xmp ? 1u : 0u) << what;
    if (c.xmp) {
      EXPECT_EQ(xmps[0].payload, xmp) << what;
    }
    const std::vector<Marker> comments = testing::Only(written, jpeg::kMarkerComment);
    EXPECT_EQ(comments.size(), c.comment ? 1u : 0u) << what;
    if (c.comment) {
      EXPECT_EQ(comments[0].payload, comment) << what;
    }
    // The ICC test holds apart from EXIF, so --keep-metadata exif drops the profile while
    // comment,icc keeps it.
    EXPECT_EQ(testing::ProfileOf(written), c.icc ? profile : std::vector<std::uint8_t>{}) << what;
  }
}

// Each contradiction must stop the program with usage status 2, naming the conflict, before any
// output is written.
TEST_F(ColourOptionsTest, ChoicesThatContradictEachOtherAreUsageErrors) {
  // The source carries no profile or metadata, so any refusal comes from the options alone.
  ASSERT_TRUE(drive.WriteFile("in.jpg", SourceJpeg(JpegKind::Colour)));
  const struct {
    std::vector<std::string> options;
    const char* says;
  } cases[] = {
      {{"--strip", "--keep-metadata", "exif"}, "--strip keeps no metadata"},
      {{"--strip", "--colour", "keep"}, "--strip keeps no colour profile"},
      {{"--keep-metadata", "icc", "--colour", "srgb"}, "which --colour srgb converts away"},
      {{"--keep-metadata", "exif", "--colour", "keep"}, "add icc to the list"},
      {{"--keep-metadata", "gps"}, "give exif,gps"},
      {{"--keep-metadata", "exif,thumbnail"}, "\"thumbnail\" is not a part"},
      {{"--keep-metadata", "exif,"}, "\"\" is not a part"},
      {{"--colour", "wide"}, "--colour"},
  };
  for (const auto& c : cases) {
    const test::CliRun run = Picture("in.jpg", "out.jpg", c.options);
    const std::string what = ::testing::PrintToString(c.options);
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << what << run.err;
    // No output file may exist after a refused command.
    EXPECT_FALSE(drive.ReadFile("out.jpg")) << what;
  }
}

}  // namespace
}  // namespace zel
