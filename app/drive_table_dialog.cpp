/*
 * A dialog listing every drive letter from A: to Z:, the folder each one stands for now, and
 * whether the settings file remembers that folder. Refresh rebuilds all rows from DriveRoot and
 * ReadRememberedDrives and then reselects a row, which updates the buttons through
 * SelectionChanged. ChooseFolder and Release change a mapping, set changed_ and call Refresh
 * again. ShowDriveTable reports changed_ so that its caller knows to read the pictures again.
 */
#include "app/drive_table_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "app/drive_question.h"
#include "gui/browser_dialogs.h"
#include "gui/look.h"
#include "platform/drive_settings.h"
#include "platform/host.h"

namespace zel::app {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Column indices, in the same order as the header labels set in the constructor.
enum Column { kLetter, kFolder, kKept };

// What the settings file holds for `letter`, when it holds it.
std::optional<std::string> RememberedFolder(
    const std::optional<platform::RememberedDrives>& remembered, char letter) {
  std::optional<std::string> folder;
  if (!remembered) return folder;
  for (const platform::DriveMapping& mapping : remembered->mappings) {
    // The loop does not stop at the first match, so when a letter appears twice in the file, its
    // last mapping wins.
    if (mapping.letter == letter) folder = mapping.hostDirectory;
  }
  return folder;
}

}  // namespace

DriveTableDialog::DriveTableDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text("ドライブの割り当て"));
  setWindowIcon(gui::ProgramIcon());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      Text("アルバムの画像は Windows のパス（C:\\photos\\a.jpg など）で記録されています。\n"
           "各ドライブにあたる、このコンピュータのフォルダです。"),
      this));
  table_ = new QTreeWidget(this);
  table_->setRootIsDecorated(false);
  table_->setColumnCount(3);
  table_->setHeaderLabels({Text("ドライブ"), Text("フォルダ"), Text("次回")});
  table_->header()->setSectionResizeMode(kFolder, QHeaderView::Stretch);
  table_->header()->setStretchLastSection(false);
  // The narrow columns are sized from their widest text plus a margin; the folder column stretches
  // to take the rest.
  table_->setColumnWidth(kLetter, fontMetrics().horizontalAdvance(Text("ドライブ")) + 24);
  table_->setColumnWidth(kKept, fontMetrics().horizontalAdvance(Text("今回のみ")) + 24);
  table_->setMinimumWidth(460);
  table_->setMinimumHeight(fontMetrics().height() * 14);
  layout->addWidget(table_);

  auto* buttons = new QHBoxLayout;
  choose_ = new QPushButton(Text("フォルダを選ぶ..."), this);
  release_ = new QPushButton(Text("割り当てをやめる"), this);
  auto* close = new QPushButton(Text("閉じる"), this);
  buttons->addWidget(choose_);
  buttons->addWidget(release_);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(choose_, &QPushButton::clicked, this, &DriveTableDialog::ChooseFolder);
  connect(release_, &QPushButton::clicked, this, &DriveTableDialog::Release);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(table_, &QTreeWidget::itemSelectionChanged, this, &DriveTableDialog::SelectionChanged);
  connect(table_, &QTreeWidget::itemDoubleClicked, this, &DriveTableDialog::ChooseFolder);
  Refresh('C');
}

void DriveTableDialog::Refresh(char letter) {
  const auto remembered = platform::ReadRememberedDrives();
  table_->clear();
  for (char each = 'A'; each <= 'Z'; ++each) {
    // Every letter gets a row, even one with no folder, so a row's index is always its letter
    // minus 'A'; SelectedLetter relies on this.
    auto* row = new QTreeWidgetItem(table_);
    row->setText(kLetter, QString(QLatin1Char(each)) + QLatin1Char(':'));
    const std::optional<std::string> root = platform::DriveRoot(each);
    if (!root) continue;
    row->setText(kFolder, QString::fromStdString(*root));
    const std::optional<std::string> kept = RememberedFolder(remembered, each);
    // The remembered folder equals the current one: it will be used again. Z: mapped to "/" with
    // nothing remembered is the built-in default. Any other mapping lasts for this run only.
    if (kept == root) {
      row->setText(kKept, Text("使う"));
    } else if (!kept && each == 'Z' && *root == "/") {
      row->setText(kKept, Text("既定"));
    } else {
      row->setText(kKept, Text("今回のみ"));
    }
    row->setToolTip(kFolder, QString::fromStdString(*root));
  }
  // A letter outside A to Z selects the A: row.
  const int index = letter >= 'A' && letter <= 'Z' ? letter - 'A' : 0;
  table_->setCurrentItem(table_->topLevelItem(index));
  SelectionChanged();
}

char DriveTableDialog::SelectedLetter() const {
  QTreeWidgetItem* row = table_->currentItem();
  // Returns 0 when no row is current; the callers treat 0 as "nothing selected".
  return row ? static_cast<char>('A' + table_->indexOfTopLevelItem(row)) : 0;
}

void DriveTableDialog::SelectionChanged() {
  const char letter = SelectedLetter();
  choose_->setEnabled(letter != 0);
  // The built-in Z: is this machine's root: letting it go would leave nothing to stand on.
  const std::optional<std::string> root = letter ? platform::DriveRoot(letter) : std::nullopt;
  const bool builtIn = letter == 'Z' && root == "/";
  // Only a letter that stands for a folder can be let go, and the built-in Z: cannot.
  release_->setEnabled(root.has_value() && !builtIn);
}

void DriveTableDialog::ChooseFolder() {
  const char letter = SelectedLetter();
  if (letter == 0) return;
  // Starts where the letter stands now, or in the home folder's drive.
  const std::optional<std::string> root = platform::DriveRoot(letter);
  std::string start;
  // The current host root is turned back into a program path; the start stays empty when the
  // letter has no folder or the conversion fails.
  if (root) start = platform::ProgramPathOf(*root).value_or("");
  if (const auto chosen = gui::ShowDirectoryPicker(this, start)) {
    // changed_ is set only when a mapping took hold; Refresh runs either way, so a cancelled
    // picker still redraws the table.
    if (MapAndRememberDrive(this, letter, *chosen)) changed_ = true;
  }
  Refresh(letter);
}

void DriveTableDialog::Release() {
  const char letter = SelectedLetter();
  if (letter == 0) return;
  // A letter that is not in the file is let go for this run only.
  static_cast<void>(platform::ForgetDrive(letter));
  platform::UnmapDrive(letter);
  // Z: reaches this point only while it maps somewhere other than the built-in "/", so letting it
  // go returns it to the root rather than leaving it empty.
  if (letter == 'Z') static_cast<void>(platform::MapDrive('Z', "/"));
  changed_ = true;
  Refresh(letter);
}

bool ShowDriveTable(QWidget* owner) {
  DriveTableDialog dialog(owner);
  dialog.exec();
  // Changed is read after exec returns, once every choice made in the dialog has been applied.
  return dialog.Changed();
}

}  // namespace zel::app
