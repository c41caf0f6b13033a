// Dialog 103: chooses the resize method of the next job.
#pragma once

#include "gui/ok_cancel_dialog.h"
#include "job/job_settings.h"

namespace zel::app {

class ResizeMethodDialog : public gui::OkCancelDialog {
 public:
  ResizeMethodDialog(JobSettings& settings, QWidget* owner);

 private:
  void Store() override;

  JobSettings& settings_;
};

// Runs the dialog modally: 1 for OK (resizeMethod changed), 2 for cancel.
int ShowResizeMethodDialog(JobSettings& settings, QWidget* owner);

}  // namespace zel::app
