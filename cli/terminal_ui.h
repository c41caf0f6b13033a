// The batch job shown on a terminal: on a terminal, one line on stderr with the status, a bar and
// the percent of the job, redrawn in place and fitted to the terminal's width; otherwise one line
// per picture on stdout; nothing with --quiet. One overwrite question, naming the files, is asked
// on the terminal or answered by --yes/--no. Ctrl-C, SIGTERM and SIGHUP are the stop
// button, and so is an output that nobody reads any more (a closed pipe). The job's texts are shown
// in the language of the run. A refusal to start is left to the command, which words it from the
// job's summary.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "job/job_ui.h"

namespace CLI {
class App;
}

namespace zel::cli {

// The --yes and --no options of a command that may overwrite files.
struct OverwriteAnswers {
  bool yes = false;
  bool no = false;
  // The answer they give to every overwrite question, if one was given.
  std::optional<bool> Given() const;
};
void AddOverwriteAnswers(CLI::App& command, OverwriteAnswers& answers);

class TerminalUi : public JobUi {
 public:
  enum class Display { kProgress, kQuiet };

  // `answer` is the --yes/--no choice, if any; `stopRequest` is the job's stop request.
  TerminalUi(std::optional<bool> answer, std::atomic<bool>& stopRequest,
             Display display = Display::kProgress);
  ~TerminalUi() override;

  // Ends the progress line and gives Ctrl-C back its usual effect, once the work is over and only
  // its summary is left to print; the destructor does it otherwise.
  void Finish();

  bool AskYesNo(std::string_view text, std::string_view caption,
                const ExistingFiles& files) override;
  bool AskOverwrite(const ExistingOutputs& outputs) override;
  void OpenProgress(std::string_view text) override;
  void CloseProgress() override;
  void ShowStatus(const JobStatus& status) override;
  void SetBarRange(int total) override;
  void SetBarPosition(int position) override;
  void HoldFinalStatus() override;
  void ShowError(std::string_view caption, std::string_view text) override;

  // True once a question was answered No because nobody could be asked.
  bool RefusedWithoutTerminal() const { return refusedWithoutTerminal_; }
  // True once Ctrl-C, SIGTERM or SIGHUP asked the job to stop.
  bool Interrupted() const;
  // True once standard output or standard error could not be written: the job is stopped as by
  // Ctrl-C, and nothing more is said.
  bool OutputGone() const { return outputGone_; }

 private:
  bool Ask(const std::string& question);
  void Show(std::string text);
  int Percent() const;
  void Redraw();
  void EndLine();
  void StopWhenOutputGone();

  std::optional<bool> answer_;
  std::atomic<bool>& stopRequest_;
  Display display_;
  bool live_;  // stderr is a terminal: redraw one line in place
  bool lineOpen_ = false;
  bool refusedWithoutTerminal_ = false;
  bool outputGone_ = false;
  bool handlingSignals_ = true;
  std::string status_;  // UTF-8
  // The picture the job is at and its pictures, when it tells them: the bar then shows the whole
  // job, otherwise the current step.
  std::uint32_t picture_ = 0;
  std::uint32_t pictures_ = 0;
  bool pictureShown_ = true;  // its line is printed (without a terminal)
  bool finished_ = false;     // the job went through every picture
  int total_ = 0;
  int position_ = 0;
  int drawnPercent_ = -1;
};

}  // namespace zel::cli
