#include "app/job_thread.h"

#include <QMetaObject>
#include <system_error>
#include <utility>

namespace zel::app {

JobThread::JobThread(const JobSettings& settings, const ZelPictureDocument& album, AppState& state,
                     QWidget* owner, Finished finished)
    : state_(state), ui_(owner, state) {
  auto run = [this, &settings, &album, owner, finished = std::move(finished)] {
    JobSummary summary;
    const bool ran = RunBatchJob(settings, album, ui_, state_.cancelRequested, &summary,
                                 &state_.quitRequested) != 0;
    ended_ = true;
    // Queued behind the job's last window call: the progress window has closed when it runs. It
    // is dropped when the owner goes first.
    QMetaObject::invokeMethod(
        owner,
        [finished, ran, summary = std::move(summary)]() mutable {
          finished(ran, std::move(summary));
        },
        Qt::QueuedConnection);
  };
  try {
    thread_ = std::thread(run);
  } catch (const std::system_error&) {
    run();
  }
}

JobThread::~JobThread() {
  if (!thread_.joinable()) return;
  // Whoever ends the job this way ends the program: the job stops as it does for a quit.
  if (!ended_) {
    state_.quitRequested = true;
    ui_.StopAsking();
  }
  thread_.join();
}

}  // namespace zel::app
