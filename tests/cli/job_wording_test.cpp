// The job's texts on the terminal under a Japanese locale (this program runs with LC_ALL set to
// ja_JP.UTF-8): each reads exactly as the desktop program shows it, built from the catalogue.
#include "cli/job_wording.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "album/notifier.h"
#include "cmdline/i18n.h"
#include "job/job_progress.h"
#include "job/job_texts.h"
#include "platform/host.h"

namespace zel {
namespace {

class JapaneseRun : public ::testing::Test {
 protected:
  void SetUp() override { cmdline::InitMessages(); }
};

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932).value(); }

TEST_F(JapaneseRun, TheJobsTextsAreTheDesktopProgramsTexts) {
  for (const std::string_view text :
       {job_text::kStepLoad, job_text::kStepTransform, job_text::kStepResize, job_text::kStepSave,
        job_text::kStepFinished, job_text::kProgressStarting, job_text::kOutputFolderBusy,
        job_text::kOutputNumbersPastLimit, job_text::kOutputIsSource}) {
    EXPECT_EQ(cli::JobText(text), Utf8(text));
  }
}

// The album's messages without their captions, word for word in Japanese.
TEST_F(JapaneseRun, AlbumMessagesAreTheDesktopProgramsMessages) {
  for (const ParamMessage id :
       {ParamMessage::kImageLoadField, ParamMessage::kImageLoadForeign, ParamMessage::kImageSave,
        ParamMessage::kFileReadField, ParamMessage::kFileReadForeign, ParamMessage::kFileWrite}) {
    const std::string text = ParamMessageText(id, 3, 0x85);
    EXPECT_EQ(cli::AlbumMessage(text), Utf8(text));
  }
}

// The status lines the job makes, word for word as the progress window shows them.
TEST_F(JapaneseRun, StatusLinesAreTheProgressWindowsLines) {
  class Recorder : public JobUi {
   public:
    std::vector<std::pair<std::string, std::string>> lines;  // (window's, terminal's)
    bool AskYesNo(std::string_view, std::string_view, const ExistingFiles&) override {
      return false;
    }
    void OpenProgress(std::string_view) override {}
    void CloseProgress() override {}
    void ShowStatus(const JobStatus& status) override {
      lines.emplace_back(Utf8(status.line), cli::StatusLine(status));
    }
    void SetBarRange(int) override {}
    void SetBarPosition(int) override {}
    void HoldFinalStatus() override {}
    void ShowError(std::string_view, std::string_view) override {}
  } ui;
  std::atomic<bool> stop{false};
  JobProgress progress(ui, stop);
  for (const std::string_view step :
       {job_text::kStepLoad, job_text::kStepTransform, job_text::kStepResize, job_text::kStepSave,
        job_text::kStepFinished}) {
    progress.SetStepPrefix(12, 345);
    static_cast<void>(progress.ShowStep(step));
  }
  ASSERT_EQ(ui.lines.size(), 5u);
  for (const auto& [window, terminal] : ui.lines) EXPECT_EQ(terminal, window);
  EXPECT_EQ(ui.lines.back().second, "（12/345）  処理が終了しました。");
}

// The question holds the desktop program's questions whole, then names the files; where pictures
// and the album both exist, one question names both.
TEST_F(JapaneseRun, QuestionsAreTheDesktopProgramsQuestionsWithTheFiles) {
  const std::string example = platform::Utf8ToCp932("C:\\出力\\OutGrp00003.jpg").value();
  const ExistingFiles pictures{3, 20, example};
  EXPECT_EQ(
      cli::OverwriteQuestion({pictures, {}}),
      Utf8(job_text::kAskOverwriteOutput) + "（20 個中 3 個。例: C:\\出力\\OutGrp00003.jpg）");
  EXPECT_EQ(cli::OverwriteQuestion({{}, "C:\\a.zel"}),
            Utf8(job_text::kAskOverwriteAlbum) + "（C:\\a.zel）");
  EXPECT_EQ(
      cli::OverwriteQuestion({pictures, "C:\\a.zel"}),
      "出力ファイルと同名のファイルと、同名の\".zel\"ファイルが存在します。上書きしてよいですか？"
      "（20 個中 3 個。例: C:\\出力\\OutGrp00003.jpg。アルバム: C:\\a.zel）");
}

}  // namespace
}  // namespace zel
