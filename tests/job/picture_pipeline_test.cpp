// One picture through the job's steps: a JPEG that needs no quarter turn goes the streamed road,
// whose output must be byte for byte what the whole picture's road makes of the same pixels.
#include "job/picture_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
  std::vector<std::string> barSteps;  // the step text shown when each bar range was set
  std::function<void(std::string_view step, int position)> onEvent;
  std::atomic<bool> stop{false};

  bool AskYesNo(std::string_view, std::string_view, const ExistingFiles&) override { return true; }
  void OpenProgress(std::string_view) override {}
  void CloseProgress() override {}
  void ShowStatus(const JobStatus& status) override {
    step_ = status.step;
    if (onEvent) onEvent(step_, -1);
  }
  void SetBarRange(int) override { barSteps.push_back(step_); }
  void SetBarPosition(int position) override {
    if (onEvent) onEvent(step_, position);
  }
  void HoldFinalStatus() override {}
  bool PumpMessages() override { return false; }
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
    ui.barSteps.clear();
    JobProgress progress(ui, ui.stop);
    return ProducePicture(progress, settings, drive.ProgramPath(source), code, "caption",
                          [&] { return drive.ProgramPath(output); });
  }

  std::string Written(const std::string& name) const { return drive.ReadFile(name).value_or(""); }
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
        // Each of the codes turned line by line, rows leaving top first and lowest first, into
        // either format.
        const std::pair<int, OutputFormat> turns[] = {{0, OutputFormat::kJpeg},
                                                      {0, OutputFormat::kBmp},
                                                      {5, OutputFormat::kJpeg},
                                                      {7, OutputFormat::kJpeg},
                                                      {2, OutputFormat::kBmp}};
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
          ASSERT_TRUE(Produce("twin.bmp", "whole.out", code).written);
          const PictureOutcome streamed = Produce("src.jpg", "streamed.out", code);
          ASSERT_TRUE(streamed.written);
          EXPECT_FALSE(streamed.damaged);
          // The streamed road reads without a bar of its own: the rows leave as they come.
          for (const std::string& step : ui.barSteps) EXPECT_NE(step, job_text::kStepLoad);
          ASSERT_EQ(Written("streamed.out"), Written("whole.out"));
        }
      }
    }
  }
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
      if (step == job_text::kStepSave && position >= 5) ui.stop = true;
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
