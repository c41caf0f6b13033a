// Cooperative cancellation and the status line of a running job. Every step of a picture starts
// with ShowStep; the image routines call GuiProgress as they go. Both answer 1 when the job must
// stop: on the stop request (the stop button, Ctrl-C) or on an end request (the program is asked
// to quit, or the run of pictures this step belongs to ends).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "job/job_ui.h"

namespace zel {

class JobProgress {
 public:
  // The status line holds at most 51 bytes; StepPrefix at most 49.
  static constexpr std::size_t kStatusLineBytes = 51;
  static constexpr std::size_t kStepPrefixBytes = 49;

  // `stopRequest` is the application's stop request (AppState::cancelRequested), which the
  // progress display sets. `endRequest`, when given, is a request the job never clears (a quit):
  // once seen it stays pending until this progress ends.
  JobProgress(JobUi& ui, const std::atomic<bool>& stopRequest,
              const std::atomic<bool>* endRequest = nullptr)
      : ui_(ui), stopRequest_(stopRequest), endRequest_(endRequest) {}

  // "（i/n）  " for the picture about to be handled (i counted from 1), whose file is `source`
  // (a path, CP932), which the status names to front ends that show it.
  void SetStepPrefix(std::uint32_t picture, std::uint32_t count, std::string_view source = {});
  const std::string& StepPrefix() const { return stepPrefix_; }
  const std::string& StatusLine() const { return statusLine_; }

  int ShowStep(std::string_view stepText);
  // The job's ProgressCallback. Its user data is UserData(): the routines hand it back unchanged,
  // which keeps two jobs on two threads apart.
  static int GuiProgress(int current, int total, std::intptr_t userData);
  std::intptr_t UserData() { return reinterpret_cast<std::intptr_t>(this); }

  // 1 when the job must stop, else 0; ShowStep and GuiProgress end with it.
  int Poll();

  // The stop button was pressed, or an end was requested.
  bool StopRequested() const { return endPending_ || stopRequest_; }

 private:
  JobUi& ui_;
  std::string stepPrefix_;
  std::uint32_t picture_ = 0;  // of the prefix; 0 before the first picture
  std::uint32_t count_ = 0;
  std::string source_;  // the picture's file name
  std::string statusLine_;
  const std::atomic<bool>& stopRequest_;
  const std::atomic<bool>* endRequest_;
  bool endPending_ = false;
};

// Waits until more than `ms` milliseconds have passed on the tick counter, which wraps at 32 bits:
// a reading below the first counts as new - first - 1. The clock can be replaced for tests.
void BusyWait(std::uint32_t ms, const std::function<std::uint32_t()>& tickCount = {});

}  // namespace zel
