// Dialog 106: the window that shows a running job — the status line, the bar of the current step
// and the 中止 button. 中止 and the close box set the stop request and leave the window open; the
// job closes it when it has stopped. Enter and Esc do nothing here, Tab moves the focus.
#pragma once

#include <QDialog>
#include <atomic>

class QLineEdit;
class QProgressBar;

namespace zel::app {

class ProgressWindow : public QDialog {
  // Known by its own type among the owner's windows (findChild), apart from its message boxes.
  Q_OBJECT

 public:
  // `cancelRequested` is the application's stop request; opening clears it.
  ProgressWindow(std::atomic<bool>& cancelRequested, QWidget* owner);

  void ShowStatus(const QString& statusLine);
  QString Status() const;
  void SetBarRange(int total);
  void SetBarPosition(int position);

  void reject() override;  // Esc: nothing

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RequestStop();

  std::atomic<bool>& cancelRequested_;
  QLineEdit* statusLine_;
  QProgressBar* bar_;
};

}  // namespace zel::app
