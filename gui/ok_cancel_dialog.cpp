/*
 * Builds a modal dialog from its template and wires its buttons 1 and 2 to accept and reject.
 * Those slots end the dialog with 1 and 2 as result codes, and accept stores the subclass's values
 * first.
 */
#include "gui/ok_cancel_dialog.h"

#include <QPushButton>

#include "gui/dialog_builder.h"

namespace zel::gui {

OkCancelDialog::OkCancelDialog(const DialogTemplate& dialogTemplate, QWidget* owner)
    : QDialog(owner) {
  BuildDialog(*this, dialogTemplate);
  setModal(true);
  connect(Control<QPushButton>(*this, kOkId), &QPushButton::clicked, this, &QDialog::accept);
  connect(Control<QPushButton>(*this, kCancelId), &QPushButton::clicked, this, &QDialog::reject);
}

void OkCancelDialog::accept() {
  Store();
  done(kOkId);
}

void OkCancelDialog::reject() { done(kCancelId); }

}  // namespace zel::gui
