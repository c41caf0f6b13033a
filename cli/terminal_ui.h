// The batch job shown on a terminal: the status line and a bar on stderr when it is a terminal,
// one line per step otherwise; the overwrite questions, naming the files, asked on the terminal or
// answered by --yes/--no; Ctrl-C as the stop button. The job's texts are shown in the language
// of the run. A refusal to start is left to the command, which words it from the job's summary.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "job/job_ui.h"

namespace zel::cli {

class TerminalUi : public JobUi {
 public:
  // `answer` is the --yes/--no choice, if any; `stopRequest` is the job's stop request.
  TerminalUi(std::optional<bool> answer, std::atomic<bool>& stopRequest);
  ~TerminalUi() override;

  bool AskYesNo(std::string_view text, std::string_view caption,
                const ExistingFiles& files) override;
  void OpenProgress(std::string_view text) override;
  void CloseProgress() override;
  void ShowStatus(const JobStatus& status) override;
  void SetBarRange(int total) override;
  void SetBarPosition(int position) override;
  void HoldFinalStatus() override;
  bool PumpMessages() override;
  void ShowError(std::string_view caption, std::string_view text) override;

  // True once a question was answered No because nobody could be asked.
  bool RefusedWithoutTerminal() const { return refusedWithoutTerminal_; }

 private:
  void Show(std::string text);
  void Redraw();
  void EndLine();

  std::optional<bool> answer_;
  std::atomic<bool>& stopRequest_;
  bool live_;  // stderr is a terminal: redraw one line in place
  bool lineOpen_ = false;
  bool refusedWithoutTerminal_ = false;
  std::string status_;  // UTF-8
  int total_ = 0;
  int position_ = 0;
  int drawnPercent_ = -1;
};

}  // namespace zel::cli
