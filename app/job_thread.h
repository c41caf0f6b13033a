// A batch job run on a thread of its own and shown in windows over its owner (GuiJobUi): the
// owner's thread goes on painting, moving windows and taking 中止 while the job works.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

#include "album/zel_document.h"
#include "app/gui_job_ui.h"
#include "job/batch_job.h"
#include "job/job_settings.h"

namespace zel::app {

class JobThread {
 public:
  // What the job ended with: whether it ran (RunBatchJob's answer) and what it did.
  using Finished = std::function<void(bool ran, JobSummary summary)>;

  // Starts the job on `settings` and `album`, which the job's thread reads until `finished`: they
  // stay unchanged meanwhile. `finished` is called on the owner's thread once the job has ended,
  // after its windows have closed; a job whose thread cannot start runs on this one, and ends
  // there alike. The stop button and a quit request of `state` stop it.
  JobThread(const JobSettings& settings, const ZelPictureDocument& album, AppState& state,
            QWidget* owner, Finished finished);
  // Stops a job that still runs, answers its questions No and waits for it; `finished` is then
  // not called.
  ~JobThread();
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

 private:
  AppState& state_;
  GuiJobUi ui_;
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace zel::app
