#include "job/job_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

#include "job/job_texts.h"
#include "platform/host.h"

namespace zel {
namespace {

class RecordingUi : public JobUi {
 public:
  std::string status;
  std::uint32_t picture = 0;
  std::uint32_t count = 0;
  std::string step;
  int range = -1;
  int position = -1;

  bool AskYesNo(std::string_view, std::string_view, const ExistingFiles&) override { return false; }
  void OpenProgress(std::string_view) override {}
  void CloseProgress() override {}
  void ShowStatus(const JobStatus& shown) override {
    status = shown.line;
    picture = shown.picture;
    count = shown.count;
    step = shown.step;
  }
  void SetBarRange(int total) override { range = total; }
  void SetBarPosition(int p) override { position = p; }
  void HoldFinalStatus() override {}
  void ShowError(std::string_view, std::string_view) override {}
};

// The texts are kept as CP932 bytes; each must be exactly the Japanese text the user reads.
TEST(JobTexts, AreTheCp932FormsOfTheirTexts) {
  const std::pair<std::string_view, const char*> texts[] = {
      {job_text::kStepLoad, "ファイル読み込み中"},
      {job_text::kStepTransform, "回転処理中"},
      {job_text::kStepResize, "縮小処理中"},
      {job_text::kStepSave, "ファイル保存中"},
      {job_text::kStepFinished, "処理が終了しました。"},
      {job_text::kProgressStarting, "処理を開始します。"},
      {job_text::kAskOverwriteOutput,
       "出力ファイルと同名のファイルが存在します。上書きしてよいですか？"},
      {job_text::kAskOverwriteAlbum, "同名の\".zel\"ファイルが存在します。上書きしてよいですか？"},
      {job_text::kCounterOpen, "（"},
      {job_text::kCounterClose, "）"},
  };
  for (const auto& [cp932, utf8] : texts) {
    EXPECT_EQ(platform::Utf8ToCp932(utf8).value_or(""), cp932) << utf8;
  }
}

TEST(JobProgress, StatusLineIsCounterAndStepCutWithin51Bytes) {
  RecordingUi ui;
  std::atomic<bool> cancel{false};
  JobProgress progress(ui, cancel);
  progress.SetStepPrefix(3, 12);
  EXPECT_EQ(progress.StepPrefix(), std::string(job_text::kCounterOpen) + "3/12" +
                                       std::string(job_text::kCounterClose) + "  ");
  EXPECT_EQ(progress.ShowStep(job_text::kStepLoad), 0);
  EXPECT_EQ(ui.status, progress.StepPrefix() + std::string(job_text::kStepLoad));
  // The parts of the line, for a display that words it in another language.
  EXPECT_EQ(ui.picture, 3u);
  EXPECT_EQ(ui.count, 12u);
  EXPECT_EQ(ui.step, job_text::kStepLoad);

  progress.ShowStep(std::string(100, 'x'));
  EXPECT_EQ(ui.status.size(), 51u);

  // The 10-byte counter and two-byte characters: byte 51 would be the first half of one.
  std::string kanji;
  for (int i = 0; i < 30; ++i) kanji += "\x95\x5C";  // 表
  progress.ShowStep(kanji);
  EXPECT_EQ(ui.status, progress.StepPrefix() + kanji.substr(0, 40));
}

TEST(JobProgress, AnswersFollowTheStopRequestAndAPendingQuit) {
  RecordingUi ui;
  std::atomic<bool> cancel{false};
  std::atomic<bool> quit{false};
  JobProgress progress(ui, cancel, &quit);
  const auto gui = [&](int current, int total) {
    return JobProgress::GuiProgress(current, total, progress.UserData());
  };
  EXPECT_EQ(gui(0, 480), 0);
  EXPECT_EQ(ui.range, 480);
  EXPECT_EQ(ui.position, 0);
  EXPECT_EQ(gui(240, 480), 0);
  EXPECT_EQ(ui.position, 240);

  cancel = true;
  EXPECT_EQ(gui(241, 480), 1);
  EXPECT_EQ(progress.ShowStep("x"), 1);
  cancel = false;
  EXPECT_EQ(progress.ShowStep("x"), 0);

  // A quit request stops every later answer, without touching the stop request.
  quit = true;
  EXPECT_EQ(progress.ShowStep("x"), 1);
  quit = false;
  EXPECT_EQ(gui(1, 2), 1);
  EXPECT_FALSE(cancel);
}

TEST(BusyWait, CountsAcrossTheCounterWrap) {
  struct Case {
    std::uint32_t start;
    std::uint32_t waitMs;
  } cases[] = {{1000, 1000}, {0xFFFFFF00u, 1000}, {0xFFFFFFFFu, 5}};
  for (const Case& c : cases) {
    std::uint32_t now = c.start;
    int readings = 0;
    BusyWait(c.waitMs, [&] {
      ++readings;
      return now++;
    });
    // The first reading, then one per millisecond until more than waitMs have passed; after a
    // wrap one more millisecond is needed, as the count loses one there.
    const std::uint32_t passed = now - 1 - c.start;
    const bool wrapped = now - 1 < c.start;
    EXPECT_EQ(passed, c.waitMs + 1 + (wrapped ? 1 : 0)) << c.start;
  }
}

}  // namespace
}  // namespace zel
