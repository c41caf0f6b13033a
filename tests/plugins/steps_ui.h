// A job's user interface for the plug-in tests: shows nothing, records the steps, and presses the
// stop button once the step `stopAt` has moved its bar.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "job/job_ui.h"

namespace zel::plugintest {

class StepsUi : public JobUi {
 public:
  std::vector<std::string> steps;
  std::string_view stopAt;
  std::atomic<bool> stop{false};

  bool AskYesNo(std::string_view, std::string_view, const ExistingFiles&) override { return true; }
  void OpenProgress(std::string_view) override {}
  void CloseProgress() override {}
  void ShowStatus(const JobStatus& status) override { steps.emplace_back(status.step); }
  void SetBarRange(int) override {}
  void SetBarPosition(int position) override {
    if (!steps.empty() && steps.back() == stopAt && position >= 3) stop = true;
  }
  void HoldFinalStatus() override {}
  void ShowError(std::string_view, std::string_view) override {}
};

}  // namespace zel::plugintest
