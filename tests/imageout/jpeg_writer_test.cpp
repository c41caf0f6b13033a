/*
 * Tests the JPEG path of WritePictureFile and CompressJpegRows by writing into a TempDrive mapped
 * as drive K and decoding with ReadJpegFile. Because the format is lossy, colours are compared
 * within kTolerance. Options are checked by comparing whole files, where equal bytes mean the
 * codec got the same settings. Progress is watched through RecordProgress, whose thread_local log
 * and stop index are reset by the tests that use it. The cases cover row order, grey output for
 * 8-bit pictures, refused depths, stopping, concurrent writes and system errors.
 */
#include "imageout/jpeg_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imagein/jpeg_reader.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// The largest difference allowed per colour channel after a round trip.
constexpr int kTolerance = 6;

// 16 x 32, stored upward: the top 16 lines red, the bottom 16 blue.
DibImage RedOverBlue() {
  // A positive height puts the bottom line first in memory; LineFromTop hides that order while
  // filling.
  DibImage picture = MakeDib(16, 32, 24, 0);
  for (std::uint32_t y = 0; y < 32; ++y) {
    std::uint8_t* row = picture.LineFromTop(y);
    for (int x = 0; x < 16; ++x) {
      // Bytes are stored blue, green, red, so byte 0 is blue and byte 2 red.
      row[3 * x + 0] = y < 16 ? 0 : 255;  // blue
      row[3 * x + 2] = y < 16 ? 255 : 0;  // red
    }
  }
  return picture;
}

std::string PixelText(const DibImage& image) {
  return std::string(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
}

constexpr OutputFormat kJpeg = OutputFormat::kJpeg;
constexpr WriteResult kWritten = WriteResult::kWritten;
constexpr JpegWriteOptions kFine{95, 0};

class JpegWriterTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return drive_.ProgramPath(name); }
  std::string Written(const std::string& name) const { return drive_.ReadFile(name).value_or(""); }
  testkit::TempDrive drive_{'K'};
};

TEST_F(JpegWriterTest, APictureStoredEitherWayShowsTheRightWayUp) {
  DibImage upward = RedOverBlue();
  // Negative height: the same image stored top line first, copied line by line through
  // LineFromTop; each line is 16 pixels of 3 bytes, 48 bytes with no padding.
  DibImage downward = MakeDib(16, -32, 24, 0);
  for (std::uint32_t y = 0; y < 32; ++y) {
    std::memcpy(downward.LineFromTop(y), upward.LineFromTop(y), 48);
  }
  for (DibImage* picture : {&upward, &downward}) {
    SCOPED_TRACE(picture->Info().biHeight);
    const std::string before = PixelText(*picture);
    ASSERT_EQ(WritePictureFile(kJpeg, Path("u.jpg"), nullptr, 0, *picture, kFine), kWritten);
    EXPECT_EQ(PixelText(*picture), before);  // the caller's rows are untouched

    DibImage back;
    ASSERT_EQ(ReadJpegFile(Path("u.jpg"), nullptr, 0, 1, 0, back), LoadResult::kLoaded);
    ASSERT_EQ(back.Info().biBitCount, 24);
    // The reader returns 24-bit pictures stored top-down, so both sources must come back red on
    // top and blue below.
    ASSERT_EQ(back.Info().biHeight, -32);
    const std::uint8_t* top = back.LineFromTop(0);
    const std::uint8_t* bottom = back.LineFromTop(31);
    EXPECT_NEAR(top[0], 0, kTolerance);
    EXPECT_NEAR(top[2], 255, kTolerance);
    EXPECT_NEAR(bottom[0], 255, kTolerance);
    EXPECT_NEAR(bottom[2], 0, kTolerance);
  }
}

TEST_F(JpegWriterTest, EightBitPicturesAreWrittenInGreyByTheirIndexes) {
  // The palette set below holds only blues, so grey output can come only from the indexes.
  DibImage picture = MakeDib(16, 16, 8, 256);
  for (int i = 0; i < 256; ++i) {  // a palette that is anything but grey
    picture.ColorTable()[i] = RgbQuad{0, 0, static_cast<std::uint8_t>(255 - i), 0};
  }
  for (std::uint32_t y = 0; y < 16; ++y) {
    std::memset(picture.LineFromTop(y), y < 8 ? 40 : 200, 16);
  }
  ASSERT_EQ(WritePictureFile(kJpeg, Path("g.jpg"), nullptr, 0, picture, kFine), kWritten);
  DibImage back;
  ASSERT_EQ(ReadJpegFile(Path("g.jpg"), nullptr, 0, 1, 0, back), LoadResult::kLoaded);
  // Read back as 8-bit, with values near the indexes 40 and 200 and not near the palette's blues.
  ASSERT_EQ(back.Info().biBitCount, 8);
  EXPECT_NEAR(back.LineFromTop(0)[0], 40, kTolerance);
  EXPECT_NEAR(back.LineFromTop(15)[0], 200, kTolerance);
}

TEST_F(JpegWriterTest, OtherDepthsAreRefusedWithoutAFile) {
  for (std::uint16_t bits : {32, 16, 4, 1}) {
    SCOPED_TRACE(bits);
    DibImage picture = MakeDib(8, 8, bits, StandardColorEntries(bits));
    EXPECT_EQ(WritePictureFile(kJpeg, Path("d.jpg"), nullptr, 0, picture),
              WriteResult::kUnsupportedPicture);
    EXPECT_FALSE(drive_.Exists("d.jpg"));
  }
}

using Calls = std::vector<std::pair<int, int>>;
// thread_local, so each thread keeps its own call log and stop index.
thread_local Calls progressCalls;
thread_local int stopAtCall = -1;

// Logs each (current, total) pair and returns 1, asking the writer to stop, when the call index
// equals stopAtCall; -1 never matches, so the write runs to its end. userData must arrive as the 7
// given to the writer.
int RecordProgress(int current, int total, std::intptr_t userData) {
  EXPECT_EQ(userData, 7);
  progressCalls.emplace_back(current, total);
  return static_cast<int>(progressCalls.size()) - 1 == stopAtCall ? 1 : 0;
}

TEST_F(JpegWriterTest, AsksForProgressBeforeEveryRow) {
  progressCalls.clear();
  stopAtCall = -1;
  ASSERT_EQ(WritePictureFile(kJpeg, Path("p.jpg"), RecordProgress, 7, MakeDib(4, 5, 24, 0)),
            kWritten);
  // Five rows give five calls, current counting 0 to 4 against a total of 5, with no call after
  // the last row.
  EXPECT_EQ(progressCalls, (Calls{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}));
}

// A stopped write leaves nothing under the name, or the older file whole.
TEST_F(JpegWriterTest, AStopLeavesWhatWasThere) {
  ASSERT_TRUE(drive_.WriteFile("old.jpg", "older picture"));
  // Stop on the first call, before any row, and on call 40, partway through the 64 rows.
  for (int stop : {0, 40}) {
    SCOPED_TRACE(stop);
    for (const char* name : {"s.jpg", "old.jpg"}) {
      progressCalls.clear();
      stopAtCall = stop;
      EXPECT_EQ(WritePictureFile(kJpeg, Path(name), RecordProgress, 7, MakeDib(64, 64, 24, 0)),
                WriteResult::kStopped);
      // stop + 1 calls: the call that returned 1 is the last one made.
      EXPECT_EQ(progressCalls.size(), static_cast<std::size_t>(stop + 1));
    }
    EXPECT_FALSE(drive_.Exists("s.jpg"));
    EXPECT_EQ(Written("old.jpg"), "older picture");
  }
  // Reset so that later tests on this thread are not stopped.
  stopAtCall = -1;
}

TEST_F(JpegWriterTest, QualityAndSmoothingReachTheCodecUnchanged) {
  const DibImage picture = RedOverBlue();
  const auto write = [&](const std::string& name, JpegWriteOptions options) {
    EXPECT_EQ(WritePictureFile(kJpeg, Path(name), nullptr, 0, picture, options), kWritten);
    return Written(name);
  };
  // Without options a write uses quality 80 and smoothing 0.
  EXPECT_EQ(WritePictureFile(kJpeg, Path("default.jpg"), nullptr, 0, picture), kWritten);
  // Equal bytes mean the defaults reach the codec just as {80, 0} does.
  EXPECT_EQ(Written("default.jpg"), write("q80.jpg", {80, 0}));
  // One quality step changes the output, so the matches here are real ones.
  EXPECT_NE(write("q79.jpg", {79, 0}), Written("q80.jpg"));
  EXPECT_EQ(write("q150.jpg", {150, 0}), write("q100.jpg", {100, 0}));  // the codec takes 100
  EXPECT_EQ(write("q0.jpg", {0, 0}), write("q1.jpg", {1, 0}));          // and 1
  // Smoothing 60 at the same quality changes the file, so smoothing is passed on.
  EXPECT_NE(write("s0.jpg", {80, 0}), write("s60.jpg", {80, 60}));
}

TEST_F(JpegWriterTest, WritesOnTwoThreadsKeepTheirOwnOptions) {
  const DibImage picture = RedOverBlue();
  const auto writeMany = [&](const std::string& prefix, JpegWriteOptions options) {
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(WritePictureFile(kJpeg, Path(prefix + std::to_string(i) + ".jpg"), nullptr, 0,
                                 picture, options),
                WriteResult::kWritten);
    }
  };
  // Both threads write 20 files each at the same time: quality 20 with no smoothing against 95
  // with smoothing 40.
  std::thread low(writeMany, "low", JpegWriteOptions{20, 0});
  std::thread high(writeMany, "high", JpegWriteOptions{95, 40});
  low.join();
  high.join();
  // References written on this thread after both joins; each threaded file must match its own
  // reference, so no write took the other thread's options.
  ASSERT_EQ(WritePictureFile(kJpeg, Path("low.jpg"), nullptr, 0, picture, {20, 0}), kWritten);
  ASSERT_EQ(WritePictureFile(kJpeg, Path("high.jpg"), nullptr, 0, picture, {95, 40}), kWritten);
  // The references must differ, or matching them would prove nothing.
  ASSERT_NE(Written("low.jpg"), Written("high.jpg"));
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Written("low" + std::to_string(i) + ".jpg"), Written("low.jpg")) << i;
    EXPECT_EQ(Written("high" + std::to_string(i) + ".jpg"), Written("high.jpg")) << i;
  }
}

TEST_F(JpegWriterTest, ACodecFailureWhileWritingEndsInAResultNotAnExit) {
  const WriteOutcome gone = WritePictureFile(kJpeg, Path("gone\\x.jpg"), nullptr, 0, RedOverBlue());
  EXPECT_EQ(gone.result, WriteResult::kCannotCreate);
  EXPECT_EQ(platform::SystemErrorText(gone.systemError), "No such file or directory");
  // Q:\full names /dev/full as in the BMP tests, read before the write so the drive is unmapped
  // even if the test is skipped.
  ASSERT_EQ(platform::MapDrive('Q', "/dev"), 1);
  const bool haveFullDevice = platform::GetAttributes("Q:\\full") != platform::kInvalidAttributes;
  DibImage large = MakeDib(512, 512, 24, 0);
  for (std::size_t i = 0; i < large.pixels.size(); ++i) {
    // i * 131 % 251 gives bytes with no simple pattern, so the compressed output stays large.
    large.pixels.data()[i] = static_cast<std::uint8_t>(i * 131 % 251);  // hard to compress
  }
  const WriteOutcome full = WritePictureFile(kJpeg, "Q:\\full", nullptr, 0, large);
  platform::UnmapDrive('Q');
  if (!haveFullDevice) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(full.result, WriteResult::kWriteFailed);
  EXPECT_EQ(platform::SystemErrorText(full.systemError), "No space left on device");
}

TEST_F(JpegWriterTest, CompressJpegRowsChecksTheRowsItIsGiven) {
  PictureInfoRecord picture;
  picture.width = 4;
  picture.height = 3;
  picture.bitDepth = 24;
  // Four 24-bit pixels make 12 bytes per row with no padding, so three rows take 36 bytes.
  std::vector<std::uint8_t> rows(12 * 3);
  EXPECT_EQ(CompressJpegRows(Path("c.jpg"), {}, rows, picture, nullptr, 0), kWritten);
  // 30 bytes fall short of the 36 that three rows need, and no file is made.
  EXPECT_EQ(CompressJpegRows(Path("short.jpg"), {}, std::span(rows).first(30), picture, nullptr, 0),
            WriteResult::kUnsupportedPicture);
  EXPECT_FALSE(drive_.Exists("short.jpg"));
  // Rows of the right length are still refused at 32 bits, as WritePictureFile refuses them.
  picture.bitDepth = 32;
  EXPECT_EQ(CompressJpegRows(Path("deep.jpg"), {}, rows, picture, nullptr, 0),
            WriteResult::kUnsupportedPicture);
  EXPECT_FALSE(drive_.Exists("deep.jpg"));
}

}  // namespace
}  // namespace zel
