/*
 * Builds the progress dialog from its template and drives its status line and bar while a job
 * runs. The stop button and the close box only set the shared atomic stop request, and Esc is
 * swallowed by an empty reject.
 */
#include "app/progress_window.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"

namespace zel::app {
namespace {

using gui::progress_dialog::kBar;
using gui::progress_dialog::kStatusLine;
using gui::progress_dialog::kStop;

}  // namespace

ProgressWindow::ProgressWindow(std::atomic<bool>& cancelRequested, QWidget* owner)
    : QDialog(owner), cancelRequested_(cancelRequested) {
  gui::BuildDialog(*this, *gui::FindDialogTemplate(gui::kProgressDialogId));
  statusLine_ = gui::Control<QLineEdit>(*this, kStatusLine);
  bar_ = gui::Control<QProgressBar>(*this, kBar);
  statusLine_->setText(QStringLiteral("処理を開始します。"));
  auto* stop = gui::Control<QPushButton>(*this, kStop);
  connect(stop, &QPushButton::clicked, this, &ProgressWindow::RequestStop);
  stop->setFocus();
  // Clears a request left over from an earlier job, so the new job does not stop at once.
  cancelRequested_ = false;
}

void ProgressWindow::ShowStatus(const QString& statusLine) {
  statusLine_->setText(statusLine);
  // Shows the start of a long status instead of its end.
  statusLine_->setCursorPosition(0);
}

QString ProgressWindow::Status() const { return statusLine_->text(); }

void ProgressWindow::SetBarRange(int total) {
  // The whole int range is shown; a range of 0 shows an empty bar rather than Qt's busy one.
  bar_->setRange(0, std::max(total, 1));
}

void ProgressWindow::SetBarPosition(int position) {
  // Clamped because QProgressBar ignores a value outside its range; with a range of 0..480, a
  // position of 500 fills the bar instead of leaving the old value.
  bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

void ProgressWindow::reject() {}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // Ignored so the window stays open until the job closes it.
  event->ignore();
  RequestStop();
}

void ProgressWindow::RequestStop() { cancelRequested_ = true; }

}  // namespace zel::app
