// One picture through the job's steps: a JPEG that needs no quarter turn goes the streamed road,
// whose output must be byte for byte what the whole picture's road makes of the same pixels, and
// whose steps, failures and stops must be those of the whole picture's road.
#include "job/picture_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imagein/jpeg_reader.h"
#include "imageout/picture_writer.h"
#include "imageproc/resample.h"
#include "imageproc/working_memory.h"
#include "job/job_texts.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using testing::JpegKind;

// Records the status lines and where the bar was set up; may press the stop button.
class RecordingUi : public JobUi {
 public:
  std::vector<std::string> steps;     // the step texts, in the order shown
  std::vector<std::string> barSteps;  // the step text shown when each bar range was set
  std::function<void(std::string_view step, int position)> onEvent;
  std::atomic<bool> stop{false};

  bool AskYesNo(std::string_view, std::string_view, const ExistingFiles&) override { return true; }
  void OpenProgress(std::string_view) override {}
  void CloseProgress() override {}
  void ShowStatus(const JobStatus& status) override {
    step_ = status.step;
    steps.push_back(step_);
    if (onEvent) onEvent(step_, -1);
  }
  void SetBarRange(int) override { barSteps.push_back(step_); }
  void SetBarPosition(int position) override {
    if (onEvent) onEvent(step_, position);
  }
  void HoldFinalStatus() override {}
  void ShowError(std::string_view, std::string_view) override {}

 private:
  std::string step_;
};

std::uint8_t Pattern(int x, int y, int channel) {
  return static_cast<std::uint8_t>((x * 7 + y * 13) * (channel + 1) ^ (x * y));
}

class PicturePipelineTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'P'};
  JobSettings settings;
  RecordingUi ui;

  // Writes the JPEG and, beside it, its decoded pixels as a BMP file, which takes the whole
  // picture's road.
  void PutJpegAndTwin(const std::string& jpeg) {
    ASSERT_TRUE(drive.WriteFile("src.jpg", jpeg));
    DibImage decoded;
    ASSERT_TRUE(IsLoaded(ReadJpegFile(drive.ProgramPath("src.jpg"), nullptr, 0, 1, 0, decoded)));
    ASSERT_EQ(
        WritePictureFile(OutputFormat::kBmp, drive.ProgramPath("twin.bmp"), nullptr, 0, decoded),
        WriteResult::kWritten);
  }

  PictureOutcome Produce(const std::string& source, const std::string& output, int code = 0) {
    ui.steps.clear();
    ui.barSteps.clear();
    JobProgress progress(ui, ui.stop);
    return ProducePicture(progress, settings, drive.ProgramPath(source), code, "caption",
                          [&] { return drive.ProgramPath(output); });
  }

  std::string Written(const std::string& name) const { return drive.ReadFile(name).value_or(""); }

  // What a user sees of one picture: the steps shown, the outcome and the file left under the
  // output's name.
  struct Seen {
    std::vector<std::string> steps;
    PictureOutcome outcome;
    std::optional<std::string> file;
  };

  Seen See(const std::string& source, const std::string& output, int code = 0) {
    Seen seen;
    seen.outcome = Produce(source, output, code);
    seen.steps = ui.steps;
    seen.file = drive.ReadFile(output);
    return seen;
  }

  static void ExpectSameAsWhole(const Seen& whole, const Seen& streamed) {
    EXPECT_EQ(streamed.steps, whole.steps);
    EXPECT_EQ(streamed.outcome.written, whole.outcome.written);
    EXPECT_EQ(streamed.outcome.failure, whole.outcome.failure);
    EXPECT_EQ(streamed.outcome.loadResult, whole.outcome.loadResult);
    EXPECT_EQ(streamed.outcome.damaged, whole.outcome.damaged);
    EXPECT_EQ(streamed.outcome.write.result, whole.outcome.write.result);
    EXPECT_EQ(streamed.outcome.outputPath.empty(), whole.outcome.outputPath.empty());
    EXPECT_EQ(streamed.file, whole.file);
  }
};

TEST_F(PicturePipelineTest, AStreamedJpegComesOutAsItsDecodedPixelsDo) {
  struct Size {
    int unit, width, height, keepAspect;
  };
  const Size sizes[] = {
      {0, 50, 50, 1},    // halved
      {0, 37, 50, 0},    // odd, and unlike on the two axes
      {1, 133, 41, 0},   // enlarged across, reduced down
      {0, 100, 100, 1},  // its own size: copied
      {1, 7, 300, 0},    // much reduced across, enlarged down
  };
  for (JpegKind kind : {JpegKind::Colour, JpegKind::Grey}) {
    PutJpegAndTwin(testing::EncodeJpeg(61, 47, kind, Pattern));
    for (int method : {kResampleNearest, kResampleBilinear, kResampleCubic, kResampleLanczos3}) {
      for (const Size& size : sizes) {
        // Each of the codes turned line by line, rows leaving top first and lowest first, and
        // the quarter turns, made a band of columns at a time, into either format.
        const std::pair<int, OutputFormat> turns[] = {
            {0, OutputFormat::kJpeg}, {0, OutputFormat::kBmp},  {5, OutputFormat::kJpeg},
            {7, OutputFormat::kJpeg}, {2, OutputFormat::kBmp},  {1, OutputFormat::kJpeg},
            {3, OutputFormat::kBmp},  {4, OutputFormat::kJpeg}, {6, OutputFormat::kJpeg}};
        for (const auto& [code, format] : turns) {
          settings.resizeMethod = method;
          settings.sizeUnit = size.unit;
          settings.targetWidth = size.width;
          settings.targetHeight = size.height;
          settings.keepAspect = size.keepAspect;
          settings.outputFormat = format;
          const std::string trace = std::string(kind == JpegKind::Grey ? "grey" : "colour") +
                                    " method " + std::to_string(method) + " size " +
                                    std::to_string(size.width) + "x" + std::to_string(size.height) +
                                    " code " + std::to_string(code) +
                                    (format == OutputFormat::kJpeg ? " jpeg" : " bmp");
          SCOPED_TRACE(trace);
          const Seen whole = See("twin.bmp", "whole.out", code);
          ASSERT_TRUE(whole.outcome.written);
          const Seen streamed = See("src.jpg", "streamed.out", code);
          ExpectSameAsWhole(whole, streamed);
          EXPECT_FALSE(streamed.outcome.damaged);
        }
      }
    }
  }
}

// The stream with a second frame header where its end marker should be: every line decodes, and
// the codec fails only once the last line is read.
std::string FailingAfterTheLastLine(const std::string& jpeg) {
  const std::size_t frame = jpeg.find("\xFF\xC0");
  const std::size_t length = (static_cast<std::uint8_t>(jpeg[frame + 2]) << 8) |
                             static_cast<std::uint8_t>(jpeg[frame + 3]);
  return jpeg.substr(0, jpeg.size() - 2) + jpeg.substr(frame, 2 + length) + "\xFF\xD9";
}

// The same bytes named .dat take the whole picture's road, which is what the streamed road must
// look like, whatever goes wrong and wherever the job is stopped.
TEST_F(PicturePipelineTest, BothRoadsShowTheSameStepsFailuresAndStops) {
  const std::string healthy = testing::EncodeJpeg(120, 90, JpegKind::Colour, Pattern);
  const std::string failing = FailingAfterTheLastLine(healthy);
  enum class Trouble { kNone, kNoSize, kNoFolder, kNoMemory };
  struct Case {
    const char* name;
    const std::string& source;
    Trouble trouble;
    int code;
    int percent;
    std::string_view stopAt;  // the step whose text stops the job; empty: not stopped
    bool stopInsideBar;       // stopped once that step's bar has moved, not when it shows
  };
  const Case cases[] = {
      {"healthy", healthy, Trouble::kNone, 0, 50, {}, false},
      {"own size", healthy, Trouble::kNone, 0, 100, {}, false},
      {"mirrored", healthy, Trouble::kNone, 5, 50, {}, false},
      {"cut short", healthy.substr(0, healthy.size() / 2), Trouble::kNone, 0, 50, {}, false},
      {"failing", failing, Trouble::kNone, 0, 50, {}, false},
      {"failing, copied", failing, Trouble::kNone, 0, 100, {}, false},
      {"failing, mirrored", failing, Trouble::kNone, 5, 50, {}, false},
      {"no size", healthy, Trouble::kNoSize, 0, 0, {}, false},
      {"failing, no size", failing, Trouble::kNoSize, 0, 0, {}, false},
      {"no folder", healthy, Trouble::kNoFolder, 0, 50, {}, false},
      {"failing, no folder", failing, Trouble::kNoFolder, 0, 50, {}, false},
      {"no memory", healthy, Trouble::kNoMemory, 0, 50, {}, false},
      {"failing, no memory", failing, Trouble::kNoMemory, 0, 50, {}, false},
      {"stopped reading", healthy, Trouble::kNone, 5, 50, job_text::kStepLoad, false},
      {"stopped while read", healthy, Trouble::kNone, 5, 50, job_text::kStepLoad, true},
      {"stopped turning", healthy, Trouble::kNone, 5, 50, job_text::kStepTransform, false},
      {"stopped resizing", healthy, Trouble::kNone, 5, 50, job_text::kStepResize, false},
      {"stopped saving", healthy, Trouble::kNone, 5, 50, job_text::kStepSave, false},
      {"failing, stopped resizing", failing, Trouble::kNone, 0, 50, job_text::kStepResize, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(drive.WriteFile("src.jpg", c.source));
    ASSERT_TRUE(drive.WriteFile("src.dat", c.source));
    settings.targetWidth = c.percent;
    settings.targetHeight = c.percent;
    const std::string folder = c.trouble == Trouble::kNoFolder ? "missing\\" : "";
    std::optional<detail::WorkingMemoryRefusal> noMemory;
    if (c.trouble == Trouble::kNoMemory) noMemory.emplace();
    const auto see = [&](const std::string& source, const std::string& output) {
      if (c.trouble != Trouble::kNoFolder) {
        EXPECT_TRUE(drive.WriteFile(output, "older picture"));
      }
      ui.stop = false;
      ui.onEvent = [&](std::string_view step, int position) {
        if (step == c.stopAt && (!c.stopInsideBar || position >= 5)) ui.stop = true;
      };
      return See(source, folder + output, c.code);
    };
    const Seen whole = see("src.dat", "whole.jpg");
    const Seen streamed = see("src.jpg", "streamed.jpg");
    ExpectSameAsWhole(whole, streamed);
    if (!c.stopAt.empty() && c.source == healthy) {
      EXPECT_FALSE(whole.outcome.failure);
      EXPECT_EQ(whole.file, "older picture");
    }
  }
  // The failing stream is one the whole picture's road cannot read: it shows no later step.
  ASSERT_TRUE(drive.WriteFile("src.jpg", failing));
  settings.targetWidth = settings.targetHeight = 50;
  ui.onEvent = nullptr;
  ui.stop = false;
  EXPECT_EQ(Produce("src.jpg", "out.jpg").failure, PictureFailure::kNotRead);
  EXPECT_EQ(ui.steps, std::vector<std::string>{std::string(job_text::kStepLoad)});
}

TEST_F(PicturePipelineTest, AStreamedJpegThatEndsEarlyIsWrittenAndNamedDamaged) {
  const std::string jpeg = testing::EncodeJpeg(64, 48, JpegKind::Colour, Pattern);
  PutJpegAndTwin(jpeg.substr(0, jpeg.size() / 2));
  settings.outputFormat = OutputFormat::kBmp;
  ASSERT_TRUE(Produce("twin.bmp", "whole.bmp").written);
  const PictureOutcome streamed = Produce("src.jpg", "streamed.bmp");
  EXPECT_TRUE(streamed.written);
  EXPECT_TRUE(streamed.damaged);
  EXPECT_EQ(streamed.loadResult, LoadResult::kLoadedCutShort);
  EXPECT_EQ(Written("streamed.bmp"), Written("whole.bmp"));
}

TEST_F(PicturePipelineTest, AStopInsideTheStreamLeavesTheOlderFileAndNoFailure) {
  PutJpegAndTwin(testing::EncodeJpeg(200, 160, JpegKind::Colour, Pattern));
  ASSERT_TRUE(drive.WriteFile("out.jpg", "older picture"));
  for (int percent : {50, 100}) {  // resampled, and copied
    SCOPED_TRACE(percent);
    settings.targetWidth = percent;
    ui.stop = false;
    ui.onEvent = [&](std::string_view step, int position) {
      if (step == job_text::kStepLoad && position >= 5) ui.stop = true;
    };
    const PictureOutcome outcome = Produce("src.jpg", "out.jpg");
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(Written("out.jpg"), "older picture");
  }
}

TEST_F(PicturePipelineTest, NoWorkingMemoryForTheStreamIsLackOfMemory) {
  PutJpegAndTwin(testing::EncodeJpeg(64, 48, JpegKind::Colour, Pattern));
  const detail::WorkingMemoryRefusal noMemory;
  const PictureOutcome outcome = Produce("src.jpg", "out.jpg");
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.failure, PictureFailure::kOutOfMemory);
  EXPECT_FALSE(drive.Exists("out.jpg"));
}

}  // namespace
}  // namespace zel
