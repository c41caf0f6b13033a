/*
 * Builds a modal dialog from a template. OK first lets the subclass save its controls through
 * Store and then closes with kOk; Cancel closes with kCancel and stores nothing.
 */
#include "app/ok_cancel_dialog.h"

#include <QPushButton>

#include "app/dialog_builder.h"

namespace zel::app {

OkCancelDialog::OkCancelDialog(const DialogTemplate& dialogTemplate, QWidget* owner)
    : QDialog(owner) {
  BuildDialog(*this, dialogTemplate);
  setModal(true);
  connect(Control<QPushButton>(*this, kOk), &QPushButton::clicked, this, &QDialog::accept);
  connect(Control<QPushButton>(*this, kCancel), &QPushButton::clicked, this, &QDialog::reject);
}

void OkCancelDialog::accept() {
  // Store runs before done, so the settings are written by the time exec returns kOk.
  Store();
  done(kOk);
}

void OkCancelDialog::reject() { done(kCancel); }

}  // namespace zel::app
