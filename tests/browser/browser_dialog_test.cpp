// The file browser's behaviour on temporary drives, driven as a person would.
#include "browser/browser_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"
#include "platform/host.h"
#include "tests/browser/dialog_script.h"
#include "tests/testkit/temp_drive.h"

using zel::browser::BrowserDialog;
using zel::browser::test::Drop;
using zel::browser::test::FinishLabelEdit;
using zel::browser::test::WithModal;
using zel::testkit::TempDrive;

namespace {

namespace ids = zel::gui::browser_dialog;

// The listing setup accepts with the template's open button; the folder setup uses kChooseButton
// instead.
constexpr int kAccept = ids::kOpenButton;
constexpr int kCancel = ids::kCloseButton;
constexpr int kBox = ids::kPreviewBox;  // a check box of the template, used as the sub-folders box

// Declared ahead because Browser's hook takes a TestBrowser& and Browser owns the dialog that is
// shown.
class TestBrowser;

// A browser to be shown: its template, controls, options and start path, the hooks the test
// gives it, and the dialog once it is shown (kept, so that its result can be read afterwards).
struct Browser {
  // Must be set before Show, since TestBrowser dereferences it while constructing the base dialog.
  const zel::gui::DialogTemplate* dialogTemplate = nullptr;
  zel::browser::BrowserControls controls;
  zel::browser::BrowserOptions options;
  // A drive path with backslashes; a final separator marks it as a folder, as
  // startPathWithoutFinalSeparatorIsAFile checks.
  std::string start;
  // A command hook: true when it handled the command.
  std::function<bool(TestBrowser&, int)> onCommand;
  // Called on every PaintSurface, without the painter.
  std::function<void()> onPaint;
  // Replaced on each Show and kept after exec returns, so Path(), Tree() and Files() stay
  // readable.
  std::unique_ptr<TestBrowser> dialog;
};

class TestBrowser : public BrowserDialog {
 public:
  explicit TestBrowser(Browser& browser)
      : BrowserDialog(nullptr, *browser.dialogTemplate, browser.controls, browser.options,
                      browser.start),
        browser_(browser) {
    // Runs after browser_ is bound, inside the derived constructor's body, so any virtual call it
    // makes reaches these overrides and the hooks.
    Start();
  }
  using BrowserDialog::CloseWith;

 protected:
  // With no hook installed, the command counts as unhandled (false).
  bool HandleCommand(int id) override {
    return browser_.onCommand && browser_.onCommand(*this, id);
  }
  // The painter is unused; only the fact that a paint happened is passed on.
  void PaintSurface(QPainter&) override {
    if (browser_.onPaint) browser_.onPaint();
  }

 private:
  // Refers back to the Browser that owns this dialog, so that Browser must not be moved after
  // Show, or this reference would dangle.
  Browser& browser_;
};

// Builds a new dialog from the current setup, dropping any earlier one, and blocks in exec until
// the dialog ends; the result is the code it ended with.
int Show(Browser& browser) {
  browser.dialog = std::make_unique<TestBrowser>(browser);
  return browser.dialog->exec();
}

// The browser on dialog 123 with a detailed file list and no hook.
Browser ListingConfig(std::string start) {
  Browser browser;
  // Controls left out of the designated list keep their defaults; subdirectoriesBox is among them
  // and is set only by the test that needs it.
  browser.controls = {.tree = ids::kTree,
                      .driveList = ids::kDriveList,
                      .fileList = ids::kFileList,
                      .desktopButton = ids::kDesktopButton,
                      .parentButton = ids::kParentButton,
                      .rereadButton = ids::kRereadButton,
                      .pathDisplay = ids::kPathDisplay,
                      .acceptButton = kAccept,
                      .cancelButton = kCancel};
  browser.start = std::move(start);
  browser.dialogTemplate = &zel::gui::kOpenAlbumDialogTemplate;
  return browser;
}

// The browser on dialog 126, folders only; its Mkdir button either makes folders or renames.
Browser FolderConfig(std::string start, bool mkdirRenames = false) {
  Browser browser;
  browser.controls = {.tree = ids::kTree,
                      .driveList = ids::kDriveList,
                      .parentButton = ids::kParentButton,
                      .pathDisplay = ids::kPathDisplay,
                      .acceptButton = ids::kChooseButton,
                      .cancelButton = kCancel};
  (mkdirRenames ? browser.controls.renameButton : browser.controls.newDirectoryButton) =
      ids::kNewDirectoryButton;
  browser.options.directoriesOnly = true;
  browser.start = std::move(start);
  browser.dialogTemplate = &zel::gui::kDirectoryPickerDialogTemplate;
  return browser;
}

// click() emits the button's signals directly, without mouse events; QVERIFY returns only from
// this helper, so the caller goes on after a missing button.
void Click(QDialog& dialog, int id) {
  auto* button = zel::gui::Control<QAbstractButton>(dialog, id);
  QVERIFY(button);
  button->click();
}

QString PathShown(QDialog& dialog) {
  return zel::gui::Control<QLineEdit>(dialog, ids::kPathDisplay)->text();
}

void SelectRow(Browser& config, const QString& name) {
  // The name must match exactly one row of the file list's tree widget; on failure the name is
  // printed.
  QTreeWidget* report = config.dialog->Files()->Report();
  const auto rows = report->findItems(name, Qt::MatchExactly);
  QVERIFY2(rows.size() == 1, qPrintable(name));
  report->setCurrentItem(rows.front());
}

QStringList Rows(Browser& config) {
  QStringList rows;
  for (int i = 0; i < config.dialog->Files()->RowCount(); ++i) {
    // Only column 0, the name, converted from the std::string as UTF-8.
    rows << QString::fromStdString(config.dialog->Files()->CellText(i, 0));
  }
  // Sorted so that comparisons do not depend on the listing order.
  rows.sort();
  return rows;
}

// Lays out folder a holding in-a.txt and a folder b with in-b.txt, plus the empty folders c and
// out.
void MakeExampleDrive(const TempDrive& drive) {
  drive.WriteFile("a\\in-a.txt", "12345");
  drive.WriteFile("a\\b\\in-b.txt", "1");
  drive.MakeDir("c");
  drive.MakeDir("out");
}

}  // namespace

class BrowserDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void startPathWithoutFinalSeparatorIsAFile() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    for (const auto& [start, expected] :
         {std::pair{"C:\\out", "C:\\"}, std::pair{"C:\\out\\", "C:\\out\\"}}) {
      Browser config = FolderConfig(start);
      const int result = WithModal(
          [&](QDialog& dialog) {
            QCOMPARE(PathShown(dialog), QString(expected));
            Click(dialog, ids::kChooseButton);
          },
          [&] { return Show(config); });
      // The exec result is the id of the button that accepted; int{} gives QCOMPARE the same type
      // on both sides.
      QCOMPARE(result, int{ids::kChooseButton});
      QCOMPARE(config.dialog->Path(), std::string(expected));
    }
  }

  void missingStartFolderSelectsNothingAndAcceptGivesASeparator() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    Browser config = FolderConfig("C:\\a\\missing\\deeper\\");
    const int result = WithModal(
        [&](QDialog& dialog) {
          // For a start the tree cannot reach, no tree item is selected and the display is empty.
          QVERIFY(!config.dialog->Tree()->SelectedItem());
          QCOMPARE(PathShown(dialog), QString());
          Click(dialog, ids::kChooseButton);
        },
        [&] { return Show(config); });
    QCOMPARE(result, int{ids::kChooseButton});
    // Accepting with no folder still returns a lone separator.
    QCOMPARE(config.dialog->Path(), std::string("\\"));
  }

  void acceptNeedsAFileCancelKeepsFolderAndFile() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    Browser config = ListingConfig("C:\\a\\");
    int result = WithModal(
        [&](QDialog& dialog) {
          // The file list holds only files here, so folder b does not appear.
          QCOMPARE(Rows(config), QStringList{"in-a.txt"});
          Click(dialog, kAccept);
          // Accept with no file selected leaves the dialog open.
          QVERIFY(dialog.isVisible());
          SelectRow(config, "in-a.txt");
          Click(dialog, kCancel);
        },
        [&] { return Show(config); });
    QCOMPARE(result, kCancel);
    // Cancel still reports the folder and the file selected at that time.
    QCOMPARE(config.dialog->Path(), std::string("C:\\a\\in-a.txt"));

    // The kept buffer opens the browser there again; accept gives the chosen file.
    Browser again = ListingConfig(config.dialog->Path());
    result = WithModal(
        [&](QDialog& dialog) {
          // A start path that names a file selects its folder in the tree.
          QCOMPARE(again.dialog->Tree()->SelectedPath(), std::string("C:\\a\\"));
          SelectRow(again, "in-a.txt");
          Click(dialog, kAccept);
        },
        [&] { return Show(again); });
    QCOMPARE(result, kAccept);
    QCOMPARE(again.dialog->Path(), std::string("C:\\a\\in-a.txt"));

    // Cancel without a selected file, here by Esc, keeps the folder.
    Browser escaped = ListingConfig("C:\\a\\");
    result = WithModal([&](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
                       [&] { return Show(escaped); });
    QCOMPARE(result, kCancel);
    // With no file selected, the cancelled path is just the folder.
    QCOMPARE(escaped.dialog->Path(), std::string("C:\\a\\"));
  }

  void subFolderBoxListsFilesBelowAndDriveChangeClearsIt() {
    TempDrive c('C');
    TempDrive d('D');
    MakeExampleDrive(c);
    d.WriteFile("on-d.txt", "");
    Browser config = ListingConfig("C:\\a\\");
    // Only this test binds the sub-folder box; elsewhere kBox is just a check box that sends a
    // command.
    config.controls.subdirectoriesBox = kBox;
    WithModal(
        [&](QDialog& dialog) {
          auto* box = zel::gui::Control<QCheckBox>(dialog, kBox);
          box->click();
          // With the box on, files below come in too, named relative to the listed folder, as
          // b\in-b.txt.
          QCOMPARE(Rows(config), (QStringList{"b\\in-b.txt", "in-a.txt"}));
          auto* drives = zel::gui::Control<QComboBox>(dialog, ids::kDriveList);
          const int dIndex = drives->findText("D:");
          drives->setCurrentIndex(dIndex);
          // setCurrentIndex alone does not emit activated, which a user's choice would, so the
          // test emits it itself.
          emit drives->activated(dIndex);
          // Changing drive clears the box, and D:'s top folder alone is listed.
          QVERIFY(!box->isChecked());
          QCOMPARE(PathShown(dialog), QString("D:\\"));
          QCOMPARE(Rows(config), QStringList{"on-d.txt"});
          Click(dialog, kCancel);
        },
        [&] { return Show(config); });
    // Cancel keeps the drive root the browser moved to.
    QCOMPARE(config.dialog->Path(), std::string("D:\\"));
  }

  void parentRereadAndDrops() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    Browser config = ListingConfig("C:\\a\\b\\");
    WithModal(
        [&](QDialog& dialog) {
          Click(dialog, ids::kParentButton);
          QCOMPARE(PathShown(dialog), QString("C:\\a\\"));
          // Made on disk without the browser's knowledge; only Reread is expected to pick it up,
          // giving b and new as the two children.
          drive.MakeDir("a\\new");
          Click(dialog, ids::kRereadButton);
          QCOMPARE(config.dialog->Tree()->SelectedItem()->childCount(), 2);

          // Host paths use forward slashes; a dropped folder is opened.
          Drop(dialog, drive.HostPath("c"));
          QCOMPARE(PathShown(dialog), QString("C:\\c\\"));
          // A dropped file opens its containing folder.
          Drop(dialog, drive.HostPath("a/b/in-b.txt"));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\b\\"));
          // A path that does not exist leaves the display unchanged.
          Drop(dialog, drive.HostPath("gone"));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\b\\"));
          Click(dialog, kCancel);
        },
        [&] { return Show(config); });
  }

  void desktopAndUnreadyDrive() {
    TempDrive c('C');
    TempDrive d('D');
    MakeExampleDrive(c);
    c.MakeDir("home\\Desktop");
    const QByteArray home = qgetenv("HOME");
    // HOME points at the drive's home folder, so the desktop button lands in C:\home\Desktop\.
    qputenv("HOME", QByteArray::fromStdString(c.HostPath("home")));
    Browser config = ListingConfig("C:\\a\\");
    WithModal(
        [&](QDialog& dialog) {
          Click(dialog, ids::kDesktopButton);
          QCOMPARE(PathShown(dialog), QString("C:\\home\\Desktop\\"));
          // A drive whose folder has gone leaves the browser where it was.
          QVERIFY(QDir(QString::fromStdString(d.Root())).removeRecursively());
          auto* drives = zel::gui::Control<QComboBox>(dialog, ids::kDriveList);
          const int dIndex = drives->findText("D:");
          drives->setCurrentIndex(dIndex);
          emit drives->activated(dIndex);
          QCOMPARE(PathShown(dialog), QString("C:\\home\\Desktop\\"));
          // The drive list goes back to C: as well.
          QCOMPARE(drives->currentText(), QString("C:"));
          // The path display's tip is its text.
          auto* display = zel::gui::Control<QLineEdit>(dialog, ids::kPathDisplay);
          // A tool-tip event sent straight to the display makes it show its tip, which
          // QToolTip::text() then reads.
          QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), display->mapToGlobal(QPoint(2, 2)));
          QCoreApplication::sendEvent(display, &help);
          QCOMPARE(QToolTip::text(), QString("C:\\home\\Desktop\\"));
          Click(dialog, kCancel);
        },
        [&] { return Show(config); });
    // Restores the saved HOME for the tests that follow.
    qputenv("HOME", home);
  }

  void toolTipsNameTheButtons() {
    TempDrive drive('C');
    Browser config = FolderConfig("C:\\");
    WithModal(
        [&](QDialog& dialog) {
          const auto tip = [&](int id) { return zel::gui::FindControl(dialog, id)->toolTip(); };
          // FolderConfig binds no desktop button, and here it carries no tip, unlike in the
          // listing setup below.
          QCOMPARE(tip(ids::kDesktopButton), QString());
          QCOMPARE(tip(ids::kNewDirectoryButton), QString::fromUtf8("新規ﾃﾞｨﾚｸﾄﾘを作成します"));
          QCOMPARE(tip(ids::kParentButton), QString::fromUtf8("親ディレクトリを選択します"));
          QCOMPARE(tip(ids::kDriveList), QString::fromUtf8("ドライブを選択します"));
          Click(dialog, kCancel);
        },
        [&] { return Show(config); });
    Browser listing = ListingConfig("C:\\");
    WithModal(
        [&](QDialog& dialog) {
          const auto tip = [&](int id) { return zel::gui::FindControl(dialog, id)->toolTip(); };
          QCOMPARE(tip(ids::kDesktopButton), QString::fromUtf8("ﾃﾞｨﾚｸﾄﾘをﾃﾞｨｽｸﾄｯﾌﾟへ移動します"));
          QCOMPARE(tip(ids::kRereadButton), QString::fromUtf8("最新の内容に更新します"));
          Click(dialog, kCancel);
        },
        [&] { return Show(listing); });
  }

  void commandHookSeesCommandsFirstAndMayClose() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    Browser config = ListingConfig("C:\\a\\b\\");
    QList<int> commands;
    // Records every command in order; only for kBox does it end the dialog with code 77, and it
    // reports the command handled when CloseWith does.
    config.onCommand = [&](TestBrowser& dialog, int id) {
      commands << id;
      return id == kBox && dialog.CloseWith(77);
    };
    const int result = WithModal(
        [&](QDialog& dialog) {
          Click(dialog, ids::kParentButton);
          // kBox is not bound as the sub-folder box here, so its click is only a command.
          Click(dialog, kBox);
        },
        [&] { return Show(config); });
    QCOMPARE(commands, (QList<int>{ids::kParentButton, kBox}));
    // The code given to CloseWith becomes exec's result.
    QCOMPARE(result, 77);
  }

  void renameChangesTheFolderOrKeepsTheLabel() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    // With mkdirRenames the new-folder button renames the selected folder.
    Browser config = FolderConfig("C:\\a\\", /*mkdirRenames=*/true);
    const int result = WithModal(
        [&](QDialog& dialog) {
          QTreeWidget& tree = config.dialog->Tree()->Control();
          // An existing folder is never replaced.
          Click(dialog, ids::kNewDirectoryButton);
          // c already exists, so the rename is refused: the label stays a and the files stay under
          // a.
          FinishLabelEdit(tree, "c");
          QCOMPARE(config.dialog->Tree()->SelectedItem()->text(0), QString("a"));
          QVERIFY(drive.Exists("a\\in-a.txt"));
          // A name with a separator would move the folder elsewhere.
          Click(dialog, ids::kNewDirectoryButton);
          FinishLabelEdit(tree, "c\\x");
          QCOMPARE(config.dialog->Tree()->SelectedItem()->text(0), QString("a"));
          // Esc leaves it as it was.
          Click(dialog, ids::kNewDirectoryButton);
          // Esc ends the edit without renaming.
          FinishLabelEdit(tree, "other", Qt::Key_Escape);
          QVERIFY(drive.Exists("a"));
          // A Japanese name.
          Click(dialog, ids::kNewDirectoryButton);
          FinishLabelEdit(tree, QString::fromUtf8("写真"));
          QCOMPARE(config.dialog->Tree()->SelectedItem()->text(0), QString::fromUtf8("写真"));
          QVERIFY(drive.Exists("\x8e\xca\x90\x5e\\in-a.txt"));
          // It moved from first to its sorted place, after c and out, still selected and open.
          QTreeWidgetItem* renamed = config.dialog->Tree()->SelectedItem();
          QCOMPARE(renamed->parent()->indexOfChild(renamed), 2);
          QVERIFY(renamed->isExpanded());
          QCOMPARE(PathShown(dialog), QString::fromUtf8("C:\\写真\\"));
          // The drive's root keeps its name.
          Click(dialog, ids::kParentButton);
          Click(dialog, ids::kNewDirectoryButton);
          FinishLabelEdit(tree, "root");
          QCOMPARE(config.dialog->Tree()->SelectedItem()->text(0), QString("C:"));
          Click(dialog, ids::kChooseButton);
        },
        [&] { return Show(config); });
    QCOMPARE(result, int{ids::kChooseButton});
    // Choose was pressed with the root selected, so the path is C:\.
    QCOMPARE(config.dialog->Path(), std::string("C:\\"));
  }

  void onlyF2OrTheMenuStartARenameNeverAClick() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    Browser config = FolderConfig("C:\\a\\");
    const int result = WithModal(
        [&](QDialog& dialog) {
          QTreeWidget& tree = config.dialog->Tree()->Control();
          QTreeWidgetItem* folder = config.dialog->Tree()->SelectedItem();
          QCOMPARE(folder->text(0), QString("a"));
          // Clicks on the selected folder, far enough apart not to be a double click, then typing.
          const QPoint centre = tree.visualItemRect(folder).center();
          for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centre);
            // Waiting beyond the double-click interval keeps the two clicks single.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
          }
          // The typed keys must not reach a name editor; the final checks confirm that no folder
          // axy was made.
          QTest::keyClicks(&tree, "xy");
          QVERIFY(!config.dialog->LabelEditing());
          // Any line editor the tree holds must be hidden.
          for (const QLineEdit* editor : tree.findChildren<QLineEdit*>()) {
            QVERIFY(!editor->isVisible());
          }

          // F2 opens the name.
          tree.setCurrentItem(folder);
          // F2 on the current item opens its name for editing.
          QTest::keyClick(&tree, Qt::Key_F2);
          QVERIFY(config.dialog->LabelEditing());
          FinishLabelEdit(tree, "b1");
          // The rename moved a, with its file, to b1.
          QVERIFY(drive.Exists("b1\\in-a.txt"));

          // So does the context menu, on the folder under the pointer; a drive's root offers it
          // disabled.
          const auto useMenu = [&](QTreeWidgetItem* item, bool enabled) {
            bool seen = false;
            // The timer fires inside the menu's own event loop, so the emit below must run the
            // menu to its end before returning; seen proves it did.
            QTimer::singleShot(0, [&] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              QVERIFY(menu);
              seen = true;
              // The rename action is expected to be the first in the menu.
              QAction* rename = menu->actions().value(0);
              QCOMPARE(rename->text(), QString::fromUtf8("名前の変更(&M)"));
              QCOMPARE(rename->isEnabled(), enabled);
              if (enabled) {
                menu->setActiveAction(rename);
                QTest::keyClick(menu, Qt::Key_Return);
              } else {
                QTest::keyClick(menu, Qt::Key_Escape);
              }
            });
            // Emitted directly with the item's centre, in place of a right click.
            emit tree.customContextMenuRequested(tree.visualItemRect(item).center());
            QVERIFY(seen);
          };
          // The parent of the selected folder b1 is the drive root.
          QTreeWidgetItem* root = config.dialog->Tree()->SelectedItem()->parent();
          useMenu(root, false);
          QVERIFY(!config.dialog->LabelEditing());
          QTreeWidgetItem* c = nullptr;
          for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == "c") c = root->child(i);
          }
          QVERIFY(c);
          useMenu(c, true);
          QVERIFY(config.dialog->LabelEditing());
          FinishLabelEdit(tree, "c2");
          QVERIFY(drive.Exists("c2"));
          // The renamed folder becomes the selected path.
          QCOMPARE(PathShown(dialog), QString("C:\\c2\\"));
          Click(dialog, ids::kChooseButton);
        },
        [&] { return Show(config); });
    QCOMPARE(result, int{ids::kChooseButton});
    // a was renamed to b1 earlier, and the typed xy never became a name.
    QVERIFY(!drive.Exists("a"));
    QVERIFY(!drive.Exists("axy"));
  }

  void newDirectoryIsNamedAtOnceAndNeverMadeTwice() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    // A NewDir already in c makes the first new-folder click change nothing.
    drive.MakeDir("c\\NewDir");
    Browser config = FolderConfig("C:\\c\\");
    const int result = WithModal(
        [&](QDialog& dialog) {
          // NewDir exists: nothing is made and nothing changes.
          Click(dialog, ids::kNewDirectoryButton);
          QCOMPARE(PathShown(dialog), QString("C:\\c\\"));
          QVERIFY(!config.dialog->LabelEditing());
          // In a\ it is made, selected, and its name opens for editing; accept waits meanwhile.
          Click(dialog, ids::kParentButton);
          config.dialog->Tree()->Control().setCurrentItem(
              config.dialog->Tree()->SelectedItem()->child(0));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\"));
          Click(dialog, ids::kNewDirectoryButton);
          QVERIFY(drive.Exists("a\\NewDir"));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\NewDir\\"));
          QVERIFY(config.dialog->LabelEditing());
          // Choose is held back while the name is being edited, so the dialog stays visible.
          Click(dialog, ids::kChooseButton);
          QVERIFY(dialog.isVisible());
          // Finishing the edit renames NewDir, and the display follows.
          FinishLabelEdit(config.dialog->Tree()->Control(), QString::fromUtf8("出力"));
          QVERIFY(!config.dialog->LabelEditing());
          QCOMPARE(PathShown(dialog), QString::fromUtf8("C:\\a\\出力\\"));
          Click(dialog, ids::kChooseButton);
        },
        [&] { return Show(config); });
    QCOMPARE(result, int{ids::kChooseButton});
    QCOMPARE(config.dialog->Path(), std::string("C:\\a\\\x8f\x6f\x97\xcd\\"));
    // NewDir in a was renamed, the one in c is untouched, and nothing was nested.
    QVERIFY(!drive.Exists("a\\NewDir"));
    QVERIFY(drive.Exists("c\\NewDir"));
    QVERIFY(!drive.Exists("c\\NewDir\\NewDir"));
  }

  // A long listing goes on from the event loop, the dialog disabled meanwhile: closed then (as a
  // quit closes it), the dialog ends the listing with part of the files listed.
  void aListingEndsWithItsDialog() {
    TempDrive drive('C');
    // 5000 files give the listing enough work that it is expected to be still running when the
    // dialog is closed.
    for (int i = 0; i < 5000; ++i) drive.WriteFile("many\\" + std::to_string(i) + ".txt", "");
    Browser config = ListingConfig("C:\\many\\");
    int rows = -1;
    bool busy = false;
    // Refers to itself by reference, which stays valid because it lives until Show returns.
    std::function<void()> closeOnceShown = [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Until the dialog is the active modal widget, try again on the next turn of the event loop.
      if (!dialog) return QTimer::singleShot(0, closeOnceShown);
      // A running listing disables the dialog; both must hold at the moment of closing.
      busy = config.dialog->Listing() && !dialog->isEnabled();
      rows = config.dialog->Files()->RowCount();
      // Ends exec while the listing is still under way.
      dialog->done(kCancel);
    };
    QTimer::singleShot(0, closeOnceShown);
    QCOMPARE(Show(config), int{kCancel});
    QVERIFY(busy);
    // Fewer than 5000 rows shows the listing was cut short; the count is printed on failure.
    QVERIFY2(rows >= 0 && rows < 5000, qPrintable(QString::number(rows)));
    // Closing the dialog also ended the listing.
    QVERIFY(!config.dialog->Listing());
  }

  // A folder of 5000 files lists while the dialog goes on handling its events (painting among
  // them); the time it takes is printed.
  void largeFolderListsWhileTheDialogPaints() {
    TempDrive drive('C');
    for (int i = 0; i < 5000; ++i) {
      drive.WriteFile("big\\picture" + std::to_string(i) + ".jpg", "x");
    }
    Browser config = ListingConfig("C:\\");
    int paintsWhileListing = 0;
    bool listing = false;
    // Counts only the paints that happen while the listing flag is set.
    config.onPaint = [&] {
      if (listing) ++paintsWhileListing;
    };
    WithModal(
        [&](QDialog& dialog) {
          // A zero-interval timer asks for a repaint on every turn of the event loop, so paints
          // keep coming while the listing runs from that loop.
          QTimer repaint;
          QObject::connect(&repaint, &QTimer::timeout, &dialog, [&] { dialog.repaint(); });
          repaint.start(0);
          QElapsedTimer clock;
          clock.start();
          listing = true;
          // The root's only child is big; selecting it starts the long listing.
          config.dialog->Tree()->Control().setCurrentItem(
              config.dialog->Tree()->SelectedItem()->child(0));
          // qWaitFor keeps the event loop running, so the listing and the repaints can proceed,
          // for up to 60 seconds.
          QVERIFY(QTest::qWaitFor([&] { return !config.dialog->Listing(); }, 60000));
          listing = false;
          qInfo("listing 5000 files took %lld ms", static_cast<long long>(clock.elapsed()));
          QCOMPARE(config.dialog->Files()->RowCount(), 5000);
          Click(dialog, kCancel);
        },
        [&] { return Show(config); });
    // At least one paint during the listing shows that the dialog went on handling events.
    QVERIFY(paintsWhileListing > 0);
  }
};

QTEST_MAIN(BrowserDialogTest)
#include "browser_dialog_test.moc"
