// Dialog 105: JPEG quality and smoothing of the next job. Each track bar is bound to the field
// beside it; OK takes the values from the fields, so a typed 150 is stored as 150 while its bar
// stops at 100.
#pragma once

#include "gui/ok_cancel_dialog.h"
#include "job/job_settings.h"

class QLineEdit;
class QSlider;

namespace zel::app {

class JpegSettingsDialog : public gui::OkCancelDialog {
 public:
  JpegSettingsDialog(JobSettings& settings, QWidget* owner);

 private:
  void Store() override;
  // Both fields show their bars' positions, whichever bar moved.
  void ShowBarPositions();

  JobSettings& settings_;
  QSlider* qualityBar_;
  QLineEdit* qualityField_;
  QSlider* smoothingBar_;
  QLineEdit* smoothingField_;
};

// Runs the dialog modally: 1 for OK (the settings changed), 2 for cancel.
int ShowJpegSettingsDialog(JobSettings& settings, QWidget* owner);

}  // namespace zel::app
