// Our PNG plug-in handing pictures over row by row: the rows hold the pixels of the whole
// picture, and a picture streamed through the job's steps comes out byte for byte as the same
// picture read whole does (an interlaced PNG of the same pixels, which the plug-in only hands
// over whole).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "imagein/loader_dispatch.h"
#include "imagein/plugin_host.h"
#include "imagein/plugin_rows.h"
#include "imageproc/resample.h"
#include "job/job_texts.h"
#include "job/memory_budget.h"
#include "job/picture_pipeline.h"
#include "job/streamed_picture.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/plugins/png_samples.h"
#include "tests/plugins/steps_ui.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using plugintest::EncodePng;
using plugintest::PngCase;

// Returns a copy of the case marked interlaced. The plug-in hands such a picture over only whole,
// so the copy serves as the whole-picture reference for the same pixels.
PngCase Interlaced(PngCase c) {
  c.interlaced = true;
  return c;
}

class PngRowsTest : public ::testing::Test {
 protected:
  // Each test gets its own drive with the built PNG plug-in in "plugins". The load call is
  // expected to return 1 for that folder, and TearDown unloads again so no plug-in state carries
  // over into the next test.
  void SetUp() override {
    plugintest::PlaceBuiltPlugin(drive, "plugins", PNG_PLUGIN_PATH);
    ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  }
  void TearDown() override { UnloadPlugins(); }

  // Bytes are written on the host side, but the program path is what the code under test receives.
  std::string Write(std::string_view name, const Bytes& bytes) {
    drive.WriteFile(name, bytes);
    return drive.ProgramPath(name);
  }

  // What a user sees of one picture made by the job's steps.
  struct Seen {
    std::vector<std::string> steps;
    PictureOutcome outcome;
    std::optional<std::string> file;
  };

  // Runs one picture through ProducePicture with a StepsUi that records the steps and, when stopAt
  // is set, stops there. Whatever is at output afterwards is read back, so a file left from before
  // the job shows up unchanged.
  Seen See(const std::string& source, const std::string& output, int code,
           std::string_view stopAt = {}) {
    plugintest::StepsUi ui;
    ui.stopAt = stopAt;
    JobProgress progress(ui, ui.stop);
    Seen seen;
    seen.outcome = ProducePicture(progress, settings, drive.ProgramPath(source), code, "",
                                  [&] { return drive.ProgramPath(output); });
    seen.steps = ui.steps;
    seen.file = drive.ReadFile(output);
    return seen;
  }

  // True when the job would take the streamed road for this file. Only whether a road opens
  // matters, so the output name is never written.
  bool Streams(const std::string& source) {
    JobSettings quiet = settings;
    plugintest::StepsUi ui;
    JobProgress progress(ui, ui.stop);
    return OpenStreamedRoad(progress, quiet, drive.ProgramPath(source), 0, "",
                            [&] { return drive.ProgramPath("unused"); }) != nullptr;
  }

  // Compares everything a user sees: the steps, each outcome field and the bytes of the output
  // file.
  static void ExpectSame(const Seen& whole, const Seen& streamed) {
    EXPECT_EQ(streamed.steps, whole.steps);
    EXPECT_EQ(streamed.outcome.written, whole.outcome.written);
    EXPECT_EQ(streamed.outcome.failure, whole.outcome.failure);
    EXPECT_EQ(streamed.outcome.loadResult, whole.outcome.loadResult);
    EXPECT_EQ(streamed.outcome.damaged, whole.outcome.damaged);
    EXPECT_EQ(streamed.file, whole.file);
  }

  testkit::TempDrive drive{'C'};
  JobSettings settings;
};

TEST_F(PngRowsTest, RowsHoldTheWholePicturesPixelsInEitherForm) {
  constexpr int kWidth = 13, kHeight = 9;
  // The picture loaded whole through LoadDibFile is the reference for every row read through the
  // plug-in's row calls.
  for (const PngCase& c : plugintest::EveryPngKind()) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("p.png", EncodePng(c, kWidth, kHeight));
    DibImage whole;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, whole), LoadResult::kLoaded);
    platform::File file = platform::File::Open(path, platform::OpenMode::Read);
    std::string hostPath;
    // Finds the row calls of the first plug-in that takes the file, together with the host path it
    // should open.
    const std::optional<PluginRowCalls> calls = RowCallsOfFirstTaker(path, file, hostPath);
    ASSERT_TRUE(calls);
    for (const int form : {ZEL_SPI_ROWS_BGR, ZEL_SPI_ROWS_BGRX}) {
      SCOPED_TRACE(form);
      ZelSpiRowHeader header{};
      ZelSpiRowReader* reader = nullptr;
      const int opened = calls->open(hostPath.c_str(), 0, 0, form, &header, &reader);
      // An interlaced PNG is refused for rows, and no reader is handed back.
      if (c.interlaced) {
        EXPECT_EQ(opened, ZEL_SPI_UNSUPPORTED);
        EXPECT_EQ(reader, nullptr);
        continue;
      }
      ASSERT_EQ(opened, ZEL_SPI_OK);
      EXPECT_EQ(header.width, kWidth);
      EXPECT_EQ(header.height, kHeight);
      // Two rows a call, then the odd one, into rows spaced wider than they are.
      const std::size_t pixel = form / 8, stride = kWidth * pixel + 5;
      // 0xEE fills the buffer, so any write into the gaps between rows is caught below.
      Bytes rows(stride * kHeight, 0xEE);
      // y = 0, 2, 4 and 6 read two rows each, and y = 8 reads the last row alone.
      for (int y = 0; y < kHeight; y += 2) {
        ASSERT_EQ(calls->read(reader, rows.data() + y * stride, std::min(2, kHeight - y),
                              static_cast<std::intptr_t>(stride)),
                  ZEL_SPI_OK);
      }
      EXPECT_NE(calls->read(reader, rows.data(), 1, 0), ZEL_SPI_OK) << "a row past the last";
      calls->close(reader);
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = rows.data() + y * stride;
        for (int x = 0; x < kWidth; ++x) {
          const std::uint8_t* p = row + x * pixel;
          const plugintest::Bgr expected = plugintest::PixelAt(whole, x, y);
          // In the four-byte form, the fourth byte must be zero.
          if (plugintest::Bgr{p[0], p[1], p[2]} != expected || (pixel == 4 && p[3] != 0)) {
            ++wrong;
          }
        }
        EXPECT_EQ(row[kWidth * pixel], 0xEE) << "the gap between rows is left alone";
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(PngRowsTest, DamagedRowsFailAndEveryRowAfterThem) {
  const PngCase rgb{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24};
  const Bytes good = EncodePng(rgb, 40, 300);
  // One copy keeps only the first half of the file, and the other flips the bits of the middle
  // byte with 0x5A.
  Bytes cut(good.begin(), good.begin() + good.size() / 2);
  Bytes corrupt = good;
  corrupt[good.size() / 2] ^= 0x5A;
  for (const Bytes* bytes : {&cut, &corrupt}) {
    SCOPED_TRACE(bytes == &cut ? "cut" : "corrupt");
    const std::string path = Write("d.png", *bytes);
    platform::File file = platform::File::Open(path, platform::OpenMode::Read);
    PluginRowReader reader;
    ASSERT_TRUE(reader.Open(path, file, kDefaultMaxPixels));
    std::vector<std::uint8_t> line(3 * 40);
    std::uint32_t read = 0;
    while (read < reader.Height() && reader.ReadLine(line.data())) ++read;
    EXPECT_LT(read, reader.Height());
    // After the first failure, every further line must fail too.
    EXPECT_FALSE(reader.ReadLine(line.data()));
  }
}

// The plug-in decodes ahead on a thread of its own: in many rounds, whole pictures and pictures
// cut short, read to the end, past it, or left after a few lines (the reader stops the plug-in),
// each line handed on is the whole picture's, and a failure ends the lines for good. Tall thin
// pictures make the read-ahead ring wrap many times.
TEST_F(PngRowsTest, LinesDecodedAheadAreTheWholePicturesInEveryOrder) {
  const PngCase rgba{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 24};
  constexpr int kWidth = 7, kHeight = 700;
  const Bytes good = EncodePng(rgba, kWidth, kHeight);
  const std::string goodPath = Write("good.png", good);
  const std::string cutPath = Write("cut.png", Bytes(good.begin(), good.begin() + good.size() / 2));
  DibImage whole;
  ASSERT_EQ(LoadDibFile(goodPath, nullptr, 0, whole), LoadResult::kLoaded);
  // round % 3 and round % 5 cycle independently, so every 15 rounds pair each of cut and whole
  // with each asked count; 60 rounds repeat that four times.
  for (int round = 0; round < 60; ++round) {
    const bool cut = round % 3 == 2;
    // Lines to ask for: none, one, some, all, past the end.
    const int asked = std::vector<int>{0, 1, 350, kHeight, kHeight + 3}[round % 5];
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string& path = cut ? cutPath : goodPath;
    platform::File file = platform::File::Open(path, platform::OpenMode::Read);
    PluginRowReader reader;
    ASSERT_TRUE(reader.Open(path, file, kDefaultMaxPixels));
    // Lines come out three bytes a pixel, blue first, and each is compared with the whole
    // picture's pixel at the same place.
    std::vector<std::uint8_t> line(3 * kWidth);
    int given = 0;
    bool failed = false;
    for (int y = 0; y < asked; ++y) {
      if (!reader.ReadLine(line.data())) {
        failed = true;
        break;
      }
      ++given;
      for (int x = 0; x < kWidth; ++x) {
        const plugintest::Bgr expected = plugintest::PixelAt(whole, x, y);
        ASSERT_EQ((plugintest::Bgr{line[3 * x], line[3 * x + 1], line[3 * x + 2]}), expected)
            << x << "," << y;
      }
    }
    // A cut file can still hand over every asked line when those lines lie before the cut, so only
    // a read that goes far enough must fail.
    if (cut) {
      EXPECT_TRUE(failed || asked < kHeight);
    } else {
      // Asking for 703 lines gives 700, then a failed read, which the check below also covers.
      EXPECT_EQ(given, std::min(asked, kHeight));
    }
    if (failed) {
      EXPECT_FALSE(reader.ReadLine(line.data())) << "a line after the failure";
    }
  }
}

// maxPixels is an inclusive limit: 40 x 30 = 1200 pixels opens at a limit of 1200 but not at 1199,
// and the BMP is not taken by the PNG plug-in at all.
TEST_F(PngRowsTest, OnlyAPictureThePlugInTakesAndWithinTheLimitIsOpened) {
  const std::string png =
      Write("p.png", EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24}, 40, 30));
  const std::string bmp = Write("p.bmp", plugintest::MakeBmp(4, 4, 1, 2, 3));
  const struct {
    const std::string& path;
    std::uint64_t maxPixels;
    bool opened;
  } cases[] = {{png, 40 * 30, true}, {png, 40 * 30 - 1, false}, {bmp, kDefaultMaxPixels, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.maxPixels));
    platform::File file = platform::File::Open(c.path, platform::OpenMode::Read);
    PluginRowReader reader;
    EXPECT_EQ(reader.Open(c.path, file, c.maxPixels), c.opened);
  }
}

TEST_F(PngRowsTest, AStreamedPictureComesOutAsTheWholePictureDoes) {
  struct Size {
    int unit, width, height, keepAspect;
  };
  const Size sizes[] = {
      {0, 50, 50, 1},    // halved
      {1, 23, 7, 0},     // odd, and unlike on the two axes
      {0, 100, 100, 1},  // its own size: copied
      {1, 61, 40, 0},    // enlarged
  };
  // round runs across all kinds and sizes: the code cycles through 0 to 7, the method changes
  // every 8 rounds, and every third round writes BMP instead of JPEG. 12 non-interlaced kinds
  // times 4 sizes times 3 turns make 144 rounds.
  int round = 0;
  for (const PngCase& c : plugintest::EveryPngKind()) {
    if (c.interlaced) continue;
    SCOPED_TRACE(c.name);
    Write("s.png", EncodePng(c, 29, 17));
    Write("w.png", EncodePng(Interlaced(c), 29, 17));
    // The plain file must stream and its interlaced twin must not, so each comparison really sets
    // the streamed road against whole-picture loading.
    ASSERT_TRUE(Streams("s.png"));
    ASSERT_FALSE(Streams("w.png"));
    for (const Size& size : sizes) {
      // Every code, method and format, spread over the cases rather than multiplied by them.
      for (int turn = 0; turn < 3; ++turn) {
        const int code = round % 8;
        settings.resizeMethod = round / 8 % 4;
        settings.outputFormat = round % 3 == 0 ? OutputFormat::kBmp : OutputFormat::kJpeg;
        ++round;
        settings.sizeUnit = size.unit;
        settings.targetWidth = size.width;
        settings.targetHeight = size.height;
        settings.keepAspect = size.keepAspect;
        SCOPED_TRACE("size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                     " code " + std::to_string(code) + " method " +
                     std::to_string(settings.resizeMethod));
        // The whole picture must have been written, so the same failure on both roads cannot pass
        // as agreement.
        const Seen whole = See("w.png", "whole.out", code);
        ASSERT_TRUE(whole.outcome.written);
        ExpectSame(whole, See("s.png", "streamed.out", code));
      }
    }
  }
}

TEST_F(PngRowsTest, AStreamedPictureFailsAndStopsAsTheWholePictureDoes) {
  const PngCase rgba{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 24};
  const Bytes streamed = EncodePng(rgba, 64, 300);
  const Bytes whole = EncodePng(Interlaced(rgba), 64, 300);
  // Keeps the first two thirds of the file.
  const auto cut = [](const Bytes& b) { return Bytes(b.begin(), b.begin() + b.size() * 2 / 3); };
  const struct {
    const char* name;
    bool cut;
    int code;
    std::string_view stopAt;
  } cases[] = {
      {"cut short", true, 0, {}},
      {"cut short, turned a quarter", true, 1, {}},
      {"stopped while read", false, 0, job_text::kStepLoad},
      {"stopped while read, upside down", false, 7, job_text::kStepLoad},
  };
  settings.targetWidth = settings.targetHeight = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("s.png", c.cut ? cut(streamed) : streamed);
    Write("w.png", c.cut ? cut(whole) : whole);
    // Both outputs start as "older", so a failed or stopped job must leave them as they were.
    for (const char* output : {"whole.jpg", "streamed.jpg"}) drive.WriteFile(output, "older");
    const Seen seenWhole = See("w.png", "whole.jpg", c.code, c.stopAt);
    const Seen seenStreamed = See("s.png", "streamed.jpg", c.code, c.stopAt);
    ExpectSame(seenWhole, seenStreamed);
    EXPECT_FALSE(seenStreamed.outcome.written);
    EXPECT_EQ(seenStreamed.file, "older");
  }
}

// The job admits pictures by what they will hold: a streamed one holds no whole picture but the
// lines decoded ahead of the resampler, unless a quarter turn may make it hold its output.
TEST_F(PngRowsTest, AStreamedPictureIsAdmittedWithItsLinesAheadNotItsWholePicture) {
  const PngCase rgb{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24};
  Write("s.png", EncodePng(rgb, 1500, 1000));
  Write("w.png", EncodePng(Interlaced(rgb), 1500, 1000));
  // 1500 x 1000 pixels at three bytes each is 4,500,000 bytes.
  constexpr std::uint64_t kPicture = 1500 * 1000 * 3;
  settings.targetWidth = settings.targetHeight = 10;
  const std::uint64_t streamed = EstimatePictureMemory(settings, drive.ProgramPath("s.png"), 0);
  const std::uint64_t whole = EstimatePictureMemory(settings, drive.ProgramPath("w.png"), 0);
  constexpr std::uint64_t kLine = 1500 * 3;
  // The read-ahead is counted in whole lines of 4500 bytes: kAheadBytes rounded down to a multiple
  // of the line.
  constexpr std::uint64_t kAhead = PluginRowReader::kAheadBytes / kLine * kLine;
  // The streamed estimate is therefore the whole estimate with the picture swapped for the lines
  // decoded ahead.
  EXPECT_EQ(whole - streamed, kPicture - kAhead);
  // With code 1, the streamed file is estimated at the whole estimate plus one more picture.
  EXPECT_EQ(EstimatePictureMemory(settings, drive.ProgramPath("s.png"), 1), whole + kPicture);
}

}  // namespace
}  // namespace zel
