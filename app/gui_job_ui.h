// The batch job shown in windows: the overwrite questions and album errors as message boxes, the
// progress window while the job runs. The job calls it from a thread of its own; every call is
// carried out on the owner's thread, in the order made. Questions, errors and the steps wait
// until the window has them, so that the step a person sees is the step 中止 stops; bar values
// are queued. Called on the owner's thread, it acts at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "app/progress_window.h"
#include "job/job_settings.h"
#include "job/job_ui.h"

namespace zel::app {

class GuiJobUi : public JobUi {
 public:
  // `owner` (the main dialog) owns the questions and the progress window; `state` holds the stop
  // request and the quit request. Made on the owner's thread.
  GuiJobUi(QWidget* owner, AppState& state);
  // On the owner's thread, once no job calls it any more.
  ~GuiJobUi() override;
  GuiJobUi(const GuiJobUi&) = delete;
  GuiJobUi& operator=(const GuiJobUi&) = delete;

  bool AskYesNo(std::string_view text, std::string_view caption,
                const ExistingFiles& files) override;
  void OpenProgress(std::string_view text) override;
  void CloseProgress() override;
  void ShowStatus(const JobStatus& status) override;
  void SetBarRange(int total) override;
  void SetBarPosition(int position) override;
  // Waits a second on the job's thread: the window meanwhile repaints and moves.
  void HoldFinalStatus() override;
  void ShowError(std::string_view caption, std::string_view text) override;

  // The open progress window, or null. On the owner's thread.
  ProgressWindow* Window() const { return window_; }

  // From now on a question the job asks is answered No at once, a step is not shown, and a call
  // waiting for the window is let go: for a job that must end while nobody can answer. Any
  // thread.
  void StopAsking();

 private:
  // Runs `call` on the owner's thread: at once when already there, else queued behind the calls
  // made before it.
  void Post(std::function<void()> call);
  // Runs `call` on the owner's thread and waits until it has run: its answer, or false when
  // asking has stopped.
  bool RunAndWait(std::function<bool()> call);

  QWidget* owner_;
  AppState& state_;
  // Belongs to the owner as a child window; closed here, or gone with the owner.
  QPointer<ProgressWindow> window_;
  // Lives on the owner's thread: the queued calls are delivered to it, and dropped with it.
  QObject receiver_;
  // The bar's newest position, and whether a call to show it waits on the owner's thread: a job
  // reports every row, and the window shows the newest position once per turn of its loop instead
  // of falling behind the job.
  std::atomic<int> barPosition_{0};
  std::atomic<bool> barPositionQueued_{false};

  std::mutex mutex_;
  std::condition_variable answered_;
  std::uint64_t waitingCallsMade_ = 0;  // by the job's thread
  std::uint64_t waitingCallsDone_ = 0;  // guarded by mutex_
  bool lastAnswer_ = false;             // guarded by mutex_
  bool stopAsking_ = false;             // guarded by mutex_
};

}  // namespace zel::app
