#include "app/gui_job_ui.h"

#include <QCoreApplication>

#include "gui/message_box.h"
#include "gui/program_text.h"
#include "job/job_progress.h"
#include "job/job_texts.h"

namespace zel::app {

GuiJobUi::GuiJobUi(QWidget* owner, AppState& state) : owner_(owner), state_(state) {}

GuiJobUi::~GuiJobUi() { CloseProgress(); }

// The message box asks as it always has; the files are not named in it.
bool GuiJobUi::AskYesNo(std::string_view text, std::string_view caption, const ExistingFiles&) {
  return gui::ShowMessageBox(owner_, caption, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void GuiJobUi::OpenProgress(std::string_view text) {
  CloseProgress();
  window_ = new ProgressWindow(state_.cancelRequested, owner_);
  window_->ShowStatus(gui::FromProgramText(text));
  window_->show();
}

void GuiJobUi::CloseProgress() { delete window_.data(); }

void GuiJobUi::ShowStatus(const JobStatus& status) {
  if (!window_) return;
  // The job's last line says it finished; one that 中止, the close box or a quit ended early
  // says it was stopped, after the same picture counter.
  const bool stopped = state_.cancelRequested || state_.quitRequested;
  if (stopped && status.step == job_text::kStepFinished && status.line.ends_with(status.step)) {
    const std::string_view counter = status.line.substr(0, status.line.size() - status.step.size());
    window_->ShowStatus(gui::FromProgramText(counter) + QString::fromUtf8("処理を中止しました。"));
    return;
  }
  window_->ShowStatus(gui::FromProgramText(status.line));
}

void GuiJobUi::SetBarRange(int total) {
  if (window_) window_->SetBarRange(total);
}

void GuiJobUi::SetBarPosition(int position) {
  if (window_) window_->SetBarPosition(position);
}

void GuiJobUi::HoldFinalStatus() {
  // The final text was painted by the pump after it was set; it stays for a second as it is.
  BusyWait(1000);
}

bool GuiJobUi::PumpMessages() {
  QCoreApplication::processEvents();
  return state_.quitRequested;
}

void GuiJobUi::ShowError(std::string_view caption, std::string_view text) {
  gui::ShowMessageBox(owner_, caption, text, QMessageBox::Ok);
}

}  // namespace zel::app
