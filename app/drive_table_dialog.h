// The drive table as the desktop program shows it: each letter A: to Z:, the folder of this
// machine that stands for it, and whether it is remembered for the next start. A letter is
// given a folder with the directory picker, or let go.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace zel::app {

class DriveTableDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DriveTableDialog(QWidget* parent = nullptr);

  // Shows the table as it stands now, the row of `letter` selected.
  void Refresh(char letter);
  QTreeWidget* Table() const { return table_; }
  QPushButton* ChooseButton() const { return choose_; }
  QPushButton* ReleaseButton() const { return release_; }
  // True once a letter was given a folder or let go.
  bool Changed() const { return changed_; }

 private:
  char SelectedLetter() const;
  void ChooseFolder();
  void Release();
  void SelectionChanged();

  QTreeWidget* table_;
  QPushButton* choose_;
  QPushButton* release_;
  bool changed_ = false;
};

// Shows the table over `owner` until it is closed; true when a letter was given a folder or let
// go, so that pictures are to be read again.
bool ShowDriveTable(QWidget* owner);

}  // namespace zel::app
