/*
 * Carries a job thread's calls to the owner's GUI thread. Post queues a call onto receiver_, which
 * lives on the owner's thread, and does not wait for it. RunAndWait queues a call and blocks on
 * answered_ until that call has run or StopAsking lets the wait go. Questions, errors and status
 * lines wait in this way; the bar range and position are only posted, and position updates are
 * merged through an atomic flag.
 */
#include "app/gui_job_ui.h"

#include <QThread>
#include <string>
#include <utility>

#include "gui/message_box.h"
#include "gui/program_text.h"
#include "job/job_progress.h"
#include "job/job_texts.h"

namespace zel::app {

GuiJobUi::GuiJobUi(QWidget* owner, AppState& state) : owner_(owner), state_(state) {}

// window_ is a QPointer and reads as null once the owner has destroyed the window, so this delete
// never frees it twice.
GuiJobUi::~GuiJobUi() { delete window_.data(); }

void GuiJobUi::Post(std::function<void()> call) {
  // On the owner's thread the call runs at once instead of being queued behind itself.
  if (QThread::currentThread() == receiver_.thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(&receiver_, std::move(call), Qt::QueuedConnection);
}

bool GuiJobUi::RunAndWait(std::function<bool()> call) {
  // Waiting on the owner's own thread would block the very loop that must run the queued call, so
  // the call runs directly instead.
  if (QThread::currentThread() == receiver_.thread()) return call();
  // Each waiting call gets its own number, so a wake-up can tell whether its own call has
  // finished.
  const std::uint64_t number = ++waitingCallsMade_;
  {
    std::lock_guard lock(mutex_);
    // Once asking has stopped, nothing more is queued and the answer is false.
    if (stopAsking_) return false;
  }
  QMetaObject::invokeMethod(
      &receiver_,
      [this, number, call = std::move(call)] {
        const bool answer = call();
        {
          std::lock_guard lock(mutex_);
          waitingCallsDone_ = number;
          lastAnswer_ = answer;
        }
        answered_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [&] { return waitingCallsDone_ == number || stopAsking_; });
  // A wait released by StopAsking before its call ran returns false, even if the call runs later.
  return waitingCallsDone_ == number && lastAnswer_;
}

void GuiJobUi::StopAsking() {
  {
    std::lock_guard lock(mutex_);
    stopAsking_ = true;
  }
  answered_.notify_all();
}

// The message box asks as it always has; the files are not named in it. A quit requested
// meanwhile answers No without asking.
bool GuiJobUi::AskYesNo(std::string_view text, std::string_view caption, const ExistingFiles&) {
  return RunAndWait([this, text = std::string(text), caption = std::string(caption)] {
    // The quit request is checked on the owner's thread at the moment the box would appear, not
    // when the job asked.
    if (state_.quitRequested) return false;
    return gui::ShowMessageBox(owner_, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  });
}

void GuiJobUi::ShowError(std::string_view caption, std::string_view text) {
  RunAndWait([this, text = std::string(text), caption = std::string(caption)] {
    if (!state_.quitRequested) gui::ShowMessageBox(owner_, caption, text, QMessageBox::Ok);
    return true;
  });
}

void GuiJobUi::OpenProgress(std::string_view text) {
  Post([this, status = gui::FromProgramText(text)] {
    // Any progress window that is still open is replaced.
    delete window_.data();
    window_ = new ProgressWindow(state_.cancelRequested, owner_);
    window_->ShowStatus(status);
    window_->show();
  });
}

void GuiJobUi::CloseProgress() {
  Post([this] { delete window_.data(); });
}

void GuiJobUi::ShowStatus(const JobStatus& status) {
  // The job's last line says it finished; one that 中止, the close box or a quit ended early
  // says it was stopped, after the same picture counter.
  const bool stopped = state_.cancelRequested || state_.quitRequested;
  QString line;
  // A stopped job's finished line is its counter followed by the finished step; the counter is
  // kept and the step is replaced by the stopped text.
  if (stopped && status.step == job_text::kStepFinished && status.line.ends_with(status.step)) {
    const std::string_view counter = status.line.substr(0, status.line.size() - status.step.size());
    line = gui::FromProgramText(counter) + QString::fromUtf8("処理を中止しました。");
  } else {
    line = gui::FromProgramText(status.line);
  }
  RunAndWait([this, line = std::move(line)] {
    if (window_) window_->ShowStatus(line);
    return true;
  });
}

void GuiJobUi::SetBarRange(int total) {
  Post([this, total] {
    if (window_) window_->SetBarRange(total);
  });
}

void GuiJobUi::SetBarPosition(int position) {
  barPosition_ = position;
  // exchange returns the earlier value: if a call to show the position is already queued, storing
  // the newest value is enough, because that call will read it.
  if (barPositionQueued_.exchange(true)) return;
  Post([this] {
    // The flag is cleared before the position is read, so a position stored after this read queues
    // another call and is not lost.
    barPositionQueued_ = false;
    if (window_) window_->SetBarPosition(barPosition_);
  });
}

void GuiJobUi::HoldFinalStatus() {
  // On the owner's thread nothing would paint the final text meanwhile: it is left at once.
  if (QThread::currentThread() != receiver_.thread()) BusyWait(1000);
}

}  // namespace zel::app
