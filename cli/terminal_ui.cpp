#include "cli/terminal_ui.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "cli/job_wording.h"
#include "cli/progress_line.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "job/job_texts.h"
#include "platform/host.h"

namespace zel::cli {

using cmdline::Tr;

namespace {

// The signal may arrive on any thread, a job's picture workers included: a lock-free atomic is
// both safe in the handler and free of a data race with the thread that reads it.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The running job's stop request, set from the handler so that the job stops at its next step
// without anyone polling for the signal.
std::atomic<std::atomic<bool>*> stopOnInterrupt{nullptr};
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  interrupted = true;
  if (std::atomic<bool>* stop = stopOnInterrupt.load()) *stop = true;
}

// Ctrl-C, a polite kill and a closed terminal all stop the job the same way: the pictures written
// so far are listed in the new album. A signal the caller ignores (nohup) stays ignored.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
using SignalHandler = void (*)(int);
SignalHandler previousHandlers[std::size(kStopSignals)];

// When the terminal does not say how wide it is.
constexpr std::size_t kDefaultColumns = 80;

}  // namespace

std::optional<bool> OverwriteAnswers::Given() const {
  if (yes) return true;
  if (no) return false;
  return std::nullopt;
}

void AddOverwriteAnswers(CLI::App& command, OverwriteAnswers& answers) {
  CLI::Option* yes =
      command.add_flag("--yes", answers.yes, "Overwrite existing files without asking");
  command
      .add_flag("--no", answers.no,
                "Never overwrite existing files (the answer too when nobody can be asked)")
      ->excludes(yes);
}

TerminalUi::TerminalUi(std::optional<bool> answer, std::atomic<bool>& stopRequest, Display display)
    : answer_(answer),
      stopRequest_(stopRequest),
      display_(display),
      live_(platform::IsTerminal(platform::StandardStream::Error)) {
  interrupted = false;
  stopOnInterrupt = &stopRequest_;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    previousHandlers[i] = std::signal(kStopSignals[i], OnInterrupt);
    if (previousHandlers[i] == SIG_IGN) std::signal(kStopSignals[i], SIG_IGN);
  }
}

TerminalUi::~TerminalUi() { Finish(); }

bool TerminalUi::Interrupted() const { return interrupted; }

void TerminalUi::Finish() {
  EndLine();
  if (!handlingSignals_) return;
  handlingSignals_ = false;
  stopOnInterrupt = nullptr;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    std::signal(kStopSignals[i], previousHandlers[i] == SIG_ERR ? SIG_DFL : previousHandlers[i]);
  }
}

// Only the files tell the desktop program's two questions apart.
bool TerminalUi::AskYesNo(std::string_view text, std::string_view, const ExistingFiles& files) {
  return text == job_text::kAskOverwriteAlbum ? AskOverwrite({{}, files.example})
                                              : AskOverwrite({files, {}});
}

bool TerminalUi::AskOverwrite(const ExistingOutputs& outputs) {
  return Ask(OverwriteQuestion(outputs));
}

bool TerminalUi::Ask(const std::string& question) {
  EndLine();
  if (answer_) {
    std::cerr << question << ' ' << (*answer_ ? Tr("yes") : Tr("no")) << '\n';
    return *answer_;
  }
  if (!platform::IsTerminal(platform::StandardStream::Input)) {
    std::cerr << question << ' ' << Tr("no (no terminal to ask; pass --yes to overwrite)") << '\n';
    refusedWithoutTerminal_ = true;
    return false;
  }
  std::cerr << question << " [y/N] " << std::flush;
  std::string reply;
  if (!std::getline(std::cin, reply)) return false;
  return reply == "y" || reply == "Y" || reply == "yes";
}

void TerminalUi::OpenProgress(std::string_view text) {
  // The job cleared its stop request as it opened this display: a Ctrl-C that came before (at the
  // overwrite question) still stops it.
  if (interrupted) stopRequest_ = true;
  status_ = JobText(text);
  if (live_ && display_ == Display::kProgress) Redraw();
}

void TerminalUi::CloseProgress() { EndLine(); }

void TerminalUi::ShowStatus(const JobStatus& status) {
  if (status.picture != picture_ && status.picture != 0) pictureShown_ = false;
  picture_ = status.picture;
  pictures_ = status.count;
  Show(StatusLine(status));
  StopWhenOutputGone();
}

void TerminalUi::Show(std::string text) {
  status_ = std::move(text);
  total_ = 0;
  position_ = 0;
  if (display_ == Display::kQuiet) return;
  if (live_) {
    Redraw();
  } else if (!pictureShown_) {
    // Without a terminal, the first step of each picture gives its line.
    std::cout << status_ << '\n' << std::flush;
    pictureShown_ = true;
  }
}

void TerminalUi::SetBarRange(int total) {
  total_ = total;
  position_ = 0;
  if (live_ && display_ == Display::kProgress && pictures_ == 0) Redraw();
  StopWhenOutputGone();
}

void TerminalUi::SetBarPosition(int position) {
  position_ = position;
  if (!live_ || display_ == Display::kQuiet || total_ <= 0) return;
  // Redrawing on every row of a large picture would cost more than the row itself.
  if (Percent() != drawnPercent_) Redraw();
  StopWhenOutputGone();
}

void TerminalUi::HoldFinalStatus() {
  // The final line stays on the terminal; a script need not wait for it.
  finished_ = !stopRequest_;
  if (display_ == Display::kQuiet) return;
  if (live_) {
    Redraw();
  } else {
    std::cout << status_ << '\n' << std::flush;
  }
}

void TerminalUi::StopWhenOutputGone() {
  // Nobody reads what the job says any more (a pipe closed early): it ends as if stopped.
  if (std::cout.good() && std::cerr.good()) return;
  outputGone_ = true;
  stopRequest_ = true;
}

void TerminalUi::ShowError(std::string_view caption, std::string_view text) {
  if (caption == job_text::kCaptionJobRefused) return;
  EndLine();
  // The album's caption names the message box it had in the desktop program; the text says it all.
  PrintError(AlbumMessage(text));
}

int TerminalUi::Percent() const {
  if (pictures_ > 0) {
    const std::uint64_t done = finished_ ? pictures_ : picture_ > 0 ? picture_ - 1 : 0;
    return static_cast<int>(100 * done / pictures_);
  }
  return total_ > 0 ? static_cast<int>(100LL * position_ / total_) : 0;
}

void TerminalUi::Redraw() {
  drawnPercent_ = Percent();
  const std::size_t columns = static_cast<std::size_t>(
      platform::TerminalColumns(platform::StandardStream::Error).value_or(kDefaultColumns));
  std::cerr << "\r\x1b[K" << FitProgressLine(status_, drawnPercent_, columns) << std::flush;
  lineOpen_ = true;
}

void TerminalUi::EndLine() {
  if (!lineOpen_) return;
  std::cerr << '\n' << std::flush;
  lineOpen_ = false;
}

}  // namespace zel::cli
