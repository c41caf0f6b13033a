// A modal dialog built from a template with an OK button (id 1, the default) and a cancel button
// (id 2). Enter presses OK; Esc, the cancel button and the close box close it with 2 and change
// nothing; OK stores the dialog's values and closes it with 1.
#pragma once

#include <QDialog>

#include "gui/dialog_template.h"

namespace zel::gui {

class OkCancelDialog : public QDialog {
 public:
  void accept() override;
  void reject() override;

 protected:
  OkCancelDialog(const DialogTemplate& dialogTemplate, QWidget* owner);
  // Writes the dialog's values where they belong; called by OK only.
  virtual void Store() = 0;
};

}  // namespace zel::gui
