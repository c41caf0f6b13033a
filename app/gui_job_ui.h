// The batch job shown in windows: the overwrite questions and album errors as message boxes, the
// progress window while the job runs, and the Qt event loop as the job's message pump.
#pragma once

#include <QPointer>

#include "app/progress_window.h"
#include "job/job_settings.h"
#include "job/job_ui.h"

namespace zel::app {

class GuiJobUi : public JobUi {
 public:
  // `owner` (the main dialog) owns the questions and the progress window; `state` holds the stop
  // request and the quit request.
  GuiJobUi(QWidget* owner, AppState& state);
  ~GuiJobUi() override;

  bool AskYesNo(std::string_view text, std::string_view caption,
                const ExistingFiles& files) override;
  void OpenProgress(std::string_view text) override;
  void CloseProgress() override;
  void ShowStatus(const JobStatus& status) override;
  void SetBarRange(int total) override;
  void SetBarPosition(int position) override;
  void HoldFinalStatus() override;
  bool PumpMessages() override;
  void ShowError(std::string_view caption, std::string_view text) override;

  // The open progress window, or null.
  ProgressWindow* Window() const { return window_; }

 private:
  QWidget* owner_;
  AppState& state_;
  // Belongs to the owner as a child window; closed here, or gone with the owner.
  QPointer<ProgressWindow> window_;
};

}  // namespace zel::app
