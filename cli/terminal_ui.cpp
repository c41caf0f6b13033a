#include "cli/terminal_ui.h"

#include <csignal>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "cli/i18n.h"
#include "cli/job_wording.h"
#include "cli/text_output.h"
#include "job/job_texts.h"
#include "platform/host.h"

namespace zel::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

// Ctrl-C, a polite kill and a closed terminal all stop the job the same way: the pictures written
// so far are listed in the new album. A signal the caller ignores (nohup) stays ignored.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
using SignalHandler = void (*)(int);
SignalHandler previousHandlers[std::size(kStopSignals)];

constexpr int kBarWidth = 30;

}  // namespace

TerminalUi::TerminalUi(std::optional<bool> answer, std::atomic<bool>& stopRequest)
    : answer_(answer),
      stopRequest_(stopRequest),
      live_(platform::IsTerminal(platform::StandardStream::Error)) {
  interrupted = 0;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    previousHandlers[i] = std::signal(kStopSignals[i], OnInterrupt);
    if (previousHandlers[i] == SIG_IGN) std::signal(kStopSignals[i], SIG_IGN);
  }
}

TerminalUi::~TerminalUi() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    std::signal(kStopSignals[i], previousHandlers[i] == SIG_ERR ? SIG_DFL : previousHandlers[i]);
  }
  EndLine();
}

bool TerminalUi::AskYesNo(std::string_view text, std::string_view, const ExistingFiles& files) {
  EndLine();
  const std::string question = OverwriteQuestion(text, files);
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

void TerminalUi::OpenProgress(std::string_view text) { Show(JobText(text)); }

void TerminalUi::CloseProgress() { EndLine(); }

void TerminalUi::ShowStatus(const JobStatus& status) { Show(StatusLine(status)); }

void TerminalUi::Show(std::string text) {
  status_ = std::move(text);
  total_ = 0;
  position_ = 0;
  if (live_) {
    Redraw();
  } else {
    std::cout << status_ << '\n' << std::flush;
  }
}

void TerminalUi::SetBarRange(int total) {
  total_ = total;
  position_ = 0;
  if (live_) Redraw();
}

void TerminalUi::SetBarPosition(int position) {
  position_ = position;
  if (!live_ || total_ <= 0) return;
  // Redrawing on every row of a large picture would cost more than the row itself.
  const int percent = static_cast<int>(100LL * position_ / total_);
  if (percent != drawnPercent_) Redraw();
}

void TerminalUi::HoldFinalStatus() {
  // The final line stays on the terminal; a script need not wait for it.
}

bool TerminalUi::PumpMessages() {
  if (interrupted) stopRequest_ = true;
  return false;
}

void TerminalUi::ShowError(std::string_view caption, std::string_view text) {
  if (caption == job_text::kCaptionJobRefused) return;
  EndLine();
  PrintError(ForDisplay(caption) + ": " + ForDisplay(text));
}

void TerminalUi::Redraw() {
  const int percent = total_ > 0 ? static_cast<int>(100LL * position_ / total_) : 0;
  drawnPercent_ = percent;
  const int filled = percent * kBarWidth / 100;
  std::cerr << "\r\x1b[K" << status_ << "  [" << std::string(filled, '#')
            << std::string(kBarWidth - filled, ' ') << "] " << percent << "%" << std::flush;
  lineOpen_ = true;
}

void TerminalUi::EndLine() {
  if (!lineOpen_) return;
  std::cerr << '\n' << std::flush;
  lineOpen_ = false;
}

}  // namespace zel::cli
