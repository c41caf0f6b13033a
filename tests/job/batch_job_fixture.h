// The batch job on real files: pictures on a temporary drive, a fake front end that records what
// the user would see and presses the stop button where a test wants it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "job/batch_job.h"
#include "job/job_texts.h"
#include "tests/testkit/temp_drive.h"

namespace zel {

class FakeUi : public JobUi {
 public:
  bool answer = true;
  std::vector<std::string> captions;       // of the questions, in order
  std::vector<std::string> questionFiles;  // "existing/names example" of each question
  std::vector<std::string> statusLines;
  std::vector<std::string> errors;
  int opened = 0;
  int closed = 0;
  int held = 0;
  bool filesUntouchedWhenAsked = true;
  // Called on every status line and bar position; may set the stop request.
  std::function<void(const std::string& status, int barPosition)> onEvent;
  std::vector<std::pair<std::string, int>> barRanges;  // (status line, total)

  bool AskYesNo(std::string_view, std::string_view caption, const ExistingFiles& files) override {
    captions.emplace_back(caption);
    questionFiles.push_back(std::to_string(files.existing) + "/" + std::to_string(files.names) +
                            " " + std::string(files.example));
    if (opened) filesUntouchedWhenAsked = false;
    return answer;
  }
  void OpenProgress(std::string_view) override { ++opened; }
  void CloseProgress() override { ++closed; }
  void ShowStatus(const JobStatus& status) override {
    statusLines.emplace_back(status.line);
    if (onEvent) onEvent(statusLines.back(), -1);
  }
  void SetBarRange(int total) override { barRanges.emplace_back(Last(), total); }
  void SetBarPosition(int position) override {
    if (onEvent && position > 0) onEvent(Last(), position);
  }
  void HoldFinalStatus() override { ++held; }
  void ShowError(std::string_view caption, std::string_view text) override {
    errors.push_back(std::string(caption) + ": " + std::string(text));
  }

 private:
  std::string Last() const { return statusLines.empty() ? "" : statusLines.back(); }
};

inline std::string Counter(int i, int n) {
  return std::string(job_text::kCounterOpen) + std::to_string(i) + "/" + std::to_string(n) +
         std::string(job_text::kCounterClose) + "  ";
}

// A 24-bit BMP of the given size with a pattern that shows orientation.
inline void WriteBmp(const std::string& path, int width, int height) {
  DibImage image = MakeDib(width, height, 24, 0);
  ASSERT_FALSE(image.IsEmpty());
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = image.LineFromTop(y);
    for (int x = 0; x < width; ++x) {
      line[3 * x] = static_cast<std::uint8_t>(x);
      line[3 * x + 1] = static_cast<std::uint8_t>(y);
      line[3 * x + 2] = static_cast<std::uint8_t>(x + y);
    }
  }
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, path, nullptr, 0, image), WriteResult::kWritten)
      << path;
}

struct Size {
  std::int32_t width, height;
};

inline Size PictureSize(const std::string& path) {
  DibImage image;
  if (!IsLoaded(LoadDibFile(path, nullptr, 0, image))) return {0, 0};
  return {image.Width(), static_cast<std::int32_t>(image.AbsHeight())};
}

class BatchJobTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};
  JobSettings settings;
  AppState state;
  ZelPictureDocument album;
  FakeUi ui;
  JobSummary summary;

  void SetUp() override {
    InitJobSettings(settings, state);
    settings.outputDirectory = "C:\\out\\";
    settings.resizeMethod = 0;
    album.SetNotifier(&ui);
    ASSERT_TRUE(drive.MakeDir("src"));
  }

  // Adds a picture item; a size of 0 adds a path with no file behind it.
  void AddPicture(const std::string& name, int width = 40, int height = 30, int transform = 0) {
    const std::string path = "C:\\src\\" + name;
    if (width > 0) WriteBmp(path, width, height);
    const std::uint32_t item = album.AddItem(path);
    ASSERT_NE(item, ZelDocument::kNoItem);
    ASSERT_EQ(album.Fields().transformCode->SetInt(*album.ItemRecord(item), transform), 1);
  }

  int Run() { return RunBatchJob(settings, album, ui, state.cancelRequested, &summary); }

  // The album the job wrote, loaded again.
  std::unique_ptr<ZelPictureDocument> WrittenAlbum() {
    auto written = std::make_unique<ZelPictureDocument>();
    written->SetNotifier(&ui);
    EXPECT_EQ(written->Load("C:\\out\\Resize.zel"), AlbumResult::kDone);
    return written;
  }

  // The job wrote one BMP picture of this size under the first output name and listed it.
  std::unique_ptr<ZelPictureDocument> ExpectOneWrittenPicture(std::int32_t width,
                                                              std::int32_t height) {
    const Size size = PictureSize("C:\\out\\OutGrp00000.bmp");
    EXPECT_EQ(size.width, width);
    EXPECT_EQ(size.height, height);
    auto written = WrittenAlbum();
    EXPECT_EQ(written->Count(), 1u);
    EXPECT_EQ(written->GetItemPath(0).value_or(""), "C:\\out\\OutGrp00000.bmp");
    return written;
  }
};

// The names and contents of the files in the output folder; what is not a file, by its kind.
inline std::map<std::string, std::string> FilesIn(const testkit::TempDrive& drive,
                                                  const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::is_directory(drive.HostPath(folder))) return files;
  for (const auto& entry : std::filesystem::directory_iterator(drive.HostPath(folder))) {
    const std::string name = entry.path().filename().string();
    const auto type = entry.symlink_status().type();
    files[name] = type == std::filesystem::file_type::regular
                      ? drive.ReadFile(folder + "\\" + name).value_or("")
                  : type == std::filesystem::file_type::directory ? "(a folder)"
                  : type == std::filesystem::file_type::symlink
                      ? "(a link to " + std::filesystem::read_symlink(entry.path()).string() + ")"
                      : "(neither a file nor a folder)";
  }
  return files;
}

}  // namespace zel
