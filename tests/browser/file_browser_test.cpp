// The file browser's behaviour on temporary drives, driven as a person would.
#include "browser/file_browser.h"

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

#include "app/dialog_builder.h"
#include "browser/listing_pump.h"
#include "platform/host.h"
#include "resources/dialogs/dialog_templates.h"
#include "tests/browser/dialog_script.h"
#include "tests/testkit/temp_drive.h"

using zel::browser::FileBrowserConfig;
using zel::browser::test::Drop;
using zel::browser::test::FinishLabelEdit;
using zel::browser::test::WithModal;
using zel::testkit::TempDrive;

namespace {

// ShowFileBrowser returns the id of the button that closed it. Accept gives kAccept, and cancel
// (by button or by Esc) gives kCancel, as the tests below check.
constexpr int kAccept = 1078;
constexpr int kCancel = 2;
constexpr int kBox = 1002;  // a check box of the template, used as the sub-folders box

// The browser on dialog 123 with a detailed file list and no hook.
FileBrowserConfig ListingConfig(std::string start) {
  // The ids are those of controls in kOpenAlbumDialogTemplate. Setting fileListId is what gives
  // this browser its file list, and config.path serves both as the start folder and as the result
  // read after the dialog closes.
  FileBrowserConfig config;
  config.treeId = 1053;
  config.driveListId = 1046;
  config.fileListId = 1051;
  config.desktopButtonId = 1050;
  config.parentButtonId = 1052;
  config.rereadButtonId = 1057;
  config.pathDisplayId = 1047;
  config.acceptButtonId = kAccept;
  config.cancelButtonId = kCancel;
  config.path = std::move(start);
  config.dialogTemplate = &zel::app::kOpenAlbumDialogTemplate;
  return config;
}

// The browser on dialog 126, folders only; its Mkdir button either makes folders or renames.
FileBrowserConfig FolderConfig(std::string start, bool mkdirRenames = false) {
  // No file list id is set and directoriesOnly is on, so the browser here works with folders
  // alone.
  FileBrowserConfig config;
  config.treeId = 1053;
  config.driveListId = 1046;
  (mkdirRenames ? config.renameButtonId : config.newDirectoryButtonId) = 1049;
  config.parentButtonId = 1052;
  config.pathDisplayId = 1047;
  config.acceptButtonId = 1;
  config.cancelButtonId = kCancel;
  config.directoriesOnly = true;
  config.path = std::move(start);
  config.dialogTemplate = &zel::app::kDirectoryPickerDialogTemplate;
  return config;
}

// A QVERIFY failure here leaves only this helper. The failure is still recorded, and the calling
// slot goes on.
void Click(QDialog& dialog, int id) {
  auto* button = zel::app::Control<QAbstractButton>(dialog, id);
  QVERIFY(button);
  button->click();
}

// 1047 is the pathDisplayId that both configs use.
QString PathShown(QDialog& dialog) { return zel::app::Control<QLineEdit>(dialog, 1047)->text(); }

// Exactly one row must match, since findItems searches column 0 for the exact text. Making that
// row current is how a file gets selected.
void SelectRow(FileBrowserConfig& config, const QString& name) {
  QTreeWidget* report = config.fileList->Report();
  const auto rows = report->findItems(name, Qt::MatchExactly);
  QVERIFY2(rows.size() == 1, qPrintable(name));
  report->setCurrentItem(rows.front());
}

// Sorted so that the comparisons do not depend on the order the rows were listed in.
QStringList Rows(FileBrowserConfig& config) {
  QStringList rows;
  for (int i = 0; i < config.fileList->RowCount(); ++i) {
    rows << QString::fromStdString(config.fileList->CellText(i, 0));
  }
  rows.sort();
  return rows;
}

// Folders c and out stay empty, and in-a.txt and in-b.txt differ in size.
void MakeExampleDrive(const TempDrive& drive) {
  drive.WriteFile("a\\in-a.txt", "12345");
  drive.WriteFile("a\\b\\in-b.txt", "1");
  drive.MakeDir("c");
  drive.MakeDir("out");
}

}  // namespace

class FileBrowserTest : public QObject {
  Q_OBJECT

 private slots:
  // A start path without a final backslash is taken as a file, so the browser opens its parent;
  // with the backslash it opens the folder itself. Accepting stores the folder that was shown.
  void startPathWithoutFinalSeparatorIsAFile() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    for (const auto& [start, expected] :
         {std::pair{"C:\\out", "C:\\"}, std::pair{"C:\\out\\", "C:\\out\\"}}) {
      FileBrowserConfig config = FolderConfig(start);
      const int result = WithModal(
          [&](QDialog& dialog) {
            QCOMPARE(PathShown(dialog), QString(expected));
            Click(dialog, 1);
          },
          [&] { return ShowFileBrowser(config); });
      // 1 is the acceptButtonId that FolderConfig sets.
      QCOMPARE(result, 1);
      QCOMPARE(config.path, std::string(expected));
    }
  }

  // When the start folder is missing, nothing is selected and the display is blank, and accepting
  // stores a lone backslash.
  void missingStartFolderSelectsNothingAndAcceptGivesASeparator() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    FileBrowserConfig config = FolderConfig("C:\\a\\missing\\deeper\\");
    const int result = WithModal(
        [&](QDialog& dialog) {
          QVERIFY(!config.tree->SelectedItem());
          QCOMPARE(PathShown(dialog), QString());
          Click(dialog, 1);
        },
        [&] { return ShowFileBrowser(config); });
    QCOMPARE(result, 1);
    QCOMPARE(config.path, std::string("\\"));
  }

  // Accept does nothing until a file is selected. Cancel after a file is selected stores that
  // folder together with the file name.
  void acceptNeedsAFileCancelKeepsFolderAndFile() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    FileBrowserConfig config = ListingConfig("C:\\a\\");
    int result = WithModal(
        [&](QDialog& dialog) {
          QCOMPARE(Rows(config), QStringList{"in-a.txt"});
          Click(dialog, kAccept);
          // Still open, because no file row was selected when accept was clicked.
          QVERIFY(dialog.isVisible());
          SelectRow(config, "in-a.txt");
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(config); });
    QCOMPARE(result, kCancel);
    QCOMPARE(config.path, std::string("C:\\a\\in-a.txt"));

    // The kept buffer opens the browser there again; accept gives the chosen file.
    FileBrowserConfig again = ListingConfig(config.path);
    result = WithModal(
        [&](QDialog& dialog) {
          QCOMPARE(again.tree->SelectedPath(), std::string("C:\\a\\"));
          SelectRow(again, "in-a.txt");
          Click(dialog, kAccept);
        },
        [&] { return ShowFileBrowser(again); });
    QCOMPARE(result, kAccept);
    QCOMPARE(again.path, std::string("C:\\a\\in-a.txt"));

    // Cancel without a selected file, here by Esc, keeps the folder.
    FileBrowserConfig escaped = ListingConfig("C:\\a\\");
    // Esc closes the dialog with the cancel result and leaves the folder alone in path.
    result = WithModal([&](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
                       [&] { return ShowFileBrowser(escaped); });
    QCOMPARE(result, kCancel);
    QCOMPARE(escaped.path, std::string("C:\\a\\"));
  }

  // With the box checked, files in sub-folders are listed by their path below the folder. Changing
  // the drive unchecks the box and lists the root of the new drive.
  void subFolderBoxListsFilesBelowAndDriveChangeClearsIt() {
    TempDrive c('C');
    TempDrive d('D');
    MakeExampleDrive(c);
    d.WriteFile("on-d.txt", "");
    FileBrowserConfig config = ListingConfig("C:\\a\\");
    config.subdirectoriesBoxId = kBox;
    WithModal(
        [&](QDialog& dialog) {
          auto* box = zel::app::Control<QCheckBox>(dialog, kBox);
          box->click();
          QCOMPARE(Rows(config), (QStringList{"b\\in-b.txt", "in-a.txt"}));
          auto* drives = zel::app::Control<QComboBox>(dialog, 1046);
          const int dIndex = drives->findText("D:");
          drives->setCurrentIndex(dIndex);
          // setCurrentIndex does not emit activated, which QComboBox sends only for user choices,
          // so the signal is emitted by hand.
          emit drives->activated(dIndex);
          QVERIFY(!box->isChecked());
          QCOMPARE(PathShown(dialog), QString("D:\\"));
          QCOMPARE(Rows(config), QStringList{"on-d.txt"});
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(config); });
    // After cancel, path holds the folder shown last.
    QCOMPARE(config.path, std::string("D:\\"));
  }

  // Clicks the parent button, rereads after a folder is made outside the browser, then drops a
  // folder, a file and a path that does not exist.
  void parentRereadAndDrops() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    FileBrowserConfig config = ListingConfig("C:\\a\\b\\");
    WithModal(
        [&](QDialog& dialog) {
          Click(dialog, 1052);
          QCOMPARE(PathShown(dialog), QString("C:\\a\\"));
          drive.MakeDir("a\\new");
          Click(dialog, 1057);
          // After the reread, a lists both b and the new folder.
          QCOMPARE(config.tree->SelectedItem()->childCount(), 2);

          // A dropped folder is opened, a dropped file opens the folder it is in, and a path that
          // does not exist changes nothing.
          Drop(dialog, drive.HostPath("c"));
          QCOMPARE(PathShown(dialog), QString("C:\\c\\"));
          Drop(dialog, drive.HostPath("a/b/in-b.txt"));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\b\\"));
          Drop(dialog, drive.HostPath("gone"));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\b\\"));
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(config); });
  }

  void desktopAndUnreadyDrive() {
    TempDrive c('C');
    TempDrive d('D');
    MakeExampleDrive(c);
    c.MakeDir("home\\Desktop");
    const QByteArray home = qgetenv("HOME");
    // The desktop button is expected to go to Desktop under HOME, which here points inside drive
    // C; HOME is restored at the end.
    qputenv("HOME", QByteArray::fromStdString(c.HostPath("home")));
    FileBrowserConfig config = ListingConfig("C:\\a\\");
    WithModal(
        [&](QDialog& dialog) {
          Click(dialog, 1050);
          QCOMPARE(PathShown(dialog), QString("C:\\home\\Desktop\\"));
          // A drive whose folder has gone leaves the browser where it was.
          QVERIFY(QDir(QString::fromStdString(d.Root())).removeRecursively());
          auto* drives = zel::app::Control<QComboBox>(dialog, 1046);
          const int dIndex = drives->findText("D:");
          drives->setCurrentIndex(dIndex);
          emit drives->activated(dIndex);
          QCOMPARE(PathShown(dialog), QString("C:\\home\\Desktop\\"));
          // The drive list goes back to the drive still on show.
          QCOMPARE(drives->currentText(), QString("C:"));
          // The path display's tip is its text.
          auto* display = zel::app::Control<QLineEdit>(dialog, 1047);
          // The help event is sent straight to the display, so no hovering is needed for the tip
          // to show.
          QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), display->mapToGlobal(QPoint(2, 2)));
          QCoreApplication::sendEvent(display, &help);
          QCOMPARE(QToolTip::text(), QString("C:\\home\\Desktop\\"));
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(config); });
    qputenv("HOME", home);
  }

  // Tips follow the ids that are bound. FolderConfig binds no desktop button, so 1050 has no tip,
  // and 1049 carries the make-folder tip because the config binds it as newDirectoryButtonId.
  void toolTipsNameTheButtons() {
    TempDrive drive('C');
    FileBrowserConfig config = FolderConfig("C:\\");
    WithModal(
        [&](QDialog& dialog) {
          const auto tip = [&](int id) { return zel::app::FindControl(dialog, id)->toolTip(); };
          QCOMPARE(tip(1050), QString());
          QCOMPARE(tip(1049), QString::fromUtf8("新規ﾃﾞｨﾚｸﾄﾘを作成します"));
          QCOMPARE(tip(1052), QString::fromUtf8("親ディレクトリを選択します"));
          QCOMPARE(tip(1046), QString::fromUtf8("ドライブを選択します"));
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(config); });
    // ListingConfig binds the desktop and reread buttons, so these now have tips.
    FileBrowserConfig listing = ListingConfig("C:\\");
    WithModal(
        [&](QDialog& dialog) {
          const auto tip = [&](int id) { return zel::app::FindControl(dialog, id)->toolTip(); };
          QCOMPARE(tip(1050), QString::fromUtf8("ﾃﾞｨﾚｸﾄﾘをﾃﾞｨｽｸﾄｯﾌﾟへ移動します"));
          QCOMPARE(tip(1057), QString::fromUtf8("最新の内容に更新します"));
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(listing); });
  }

  // The hook receives Initialise before the tree is built, and then a Command for each click,
  // whether or not the browser uses that control. Setting closeRequested makes ShowFileBrowser
  // return closeResult.
  void hookSeesEventsFirstAndMayClose() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    FileBrowserConfig config = ListingConfig("C:\\a\\b\\");
    QList<int> commands;
    bool initialisedBeforeTree = false;
    config.hook = [&](QDialog&, const zel::browser::BrowserEvent& event, FileBrowserConfig& shown) {
      if (event.message == zel::browser::BrowserMessage::Initialise) {
        // At this point tree already exists but holds no selection, because the start folder has
        // not been built yet.
        initialisedBeforeTree = shown.tree && !shown.tree->SelectedItem();
      }
      if (event.message == zel::browser::BrowserMessage::Command) {
        commands << event.controlId;
        if (event.controlId == kBox) {
          shown.closeRequested = true;
          shown.closeResult = 77;
        }
      }
    };
    const int result = WithModal(
        [&](QDialog& dialog) {
          Click(dialog, 1052);
          // kBox is not bound as subdirectoriesBoxId in this config, yet its click still reaches
          // the hook.
          Click(dialog, kBox);
        },
        [&] { return ShowFileBrowser(config); });
    QVERIFY(initialisedBeforeTree);
    QCOMPARE(commands, (QList<int>{1052, kBox}));
    QCOMPARE(result, 77);
  }

  // Renames of folder a: to a name that exists, to a name with a separator, then cancelled with
  // Esc, then to a Japanese name, and finally an attempt on the drive's root.
  void renameChangesTheFolderOrKeepsTheLabel() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    FileBrowserConfig config = FolderConfig("C:\\a\\", /*mkdirRenames=*/true);
    const int result = WithModal(
        [&](QDialog& dialog) {
          QTreeWidget& tree = config.tree->Control();
          // An existing folder is never replaced.
          Click(dialog, 1049);
          // Folder c exists, so the label goes back to a and a's file stays where it was.
          FinishLabelEdit(tree, "c");
          QCOMPARE(config.tree->SelectedItem()->text(0), QString("a"));
          QVERIFY(drive.Exists("a\\in-a.txt"));
          // A name with a separator would move the folder elsewhere.
          Click(dialog, 1049);
          FinishLabelEdit(tree, "c\\x");
          QCOMPARE(config.tree->SelectedItem()->text(0), QString("a"));
          // Esc leaves it as it was.
          Click(dialog, 1049);
          FinishLabelEdit(tree, "other", Qt::Key_Escape);
          QVERIFY(drive.Exists("a"));
          // A Japanese name.
          Click(dialog, 1049);
          FinishLabelEdit(tree, QString::fromUtf8("写真"));
          QCOMPARE(config.tree->SelectedItem()->text(0), QString::fromUtf8("写真"));
          // On disk the folder takes the byte spelling of the new label, and its file moved with
          // it.
          QVERIFY(drive.Exists("\x8e\xca\x90\x5e\\in-a.txt"));
          // It moved from first to its sorted place, after c and out, still selected and open.
          QTreeWidgetItem* renamed = config.tree->SelectedItem();
          // Index 2 among the root's children c, out and the renamed folder, so the item was
          // re-sorted after the rename.
          QCOMPARE(renamed->parent()->indexOfChild(renamed), 2);
          QVERIFY(renamed->isExpanded());
          QCOMPARE(PathShown(dialog), QString::fromUtf8("C:\\写真\\"));
          // The drive's root keeps its name.
          Click(dialog, 1052);
          Click(dialog, 1049);
          FinishLabelEdit(tree, "root");
          QCOMPARE(config.tree->SelectedItem()->text(0), QString("C:"));
          Click(dialog, 1);
        },
        [&] { return ShowFileBrowser(config); });
    QCOMPARE(result, 1);
    // The accepted folder is the root, where the selection was left.
    QCOMPARE(config.path, std::string("C:\\"));
  }

  // Single clicks on the selected folder followed by typing must not start a rename. Only F2 and
  // the context menu do.
  void onlyF2OrTheMenuStartARenameNeverAClick() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    FileBrowserConfig config = FolderConfig("C:\\a\\");
    const int result = WithModal(
        [&](QDialog& dialog) {
          QTreeWidget& tree = config.tree->Control();
          QTreeWidgetItem* folder = config.tree->SelectedItem();
          QCOMPARE(folder->text(0), QString("a"));
          // Clicks on the selected folder, far enough apart not to be a double click, then typing.
          const QPoint centre = tree.visualItemRect(folder).center();
          for (int i = 0; i < 2; ++i) {
            // The wait is longer than the double-click interval, so each click counts as a
            // separate click on an item that is already selected.
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centre);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
          }
          QTest::keyClicks(&tree, "xy");
          QVERIFY(!config.labelEditing);
          for (const QLineEdit* editor : tree.findChildren<QLineEdit*>()) {
            // Line edits left over from earlier may still exist, but none of them is showing.
            QVERIFY(!editor->isVisible());
          }

          // F2 opens the name.
          tree.setCurrentItem(folder);
          QTest::keyClick(&tree, Qt::Key_F2);
          QVERIFY(config.labelEditing);
          FinishLabelEdit(tree, "b1");
          // The F2 rename moved a, with its file, to b1.
          QVERIFY(drive.Exists("b1\\in-a.txt"));

          // So does the context menu, on the folder under the pointer; a drive's root offers it
          // disabled.
          const auto useMenu = [&](QTreeWidgetItem* item, bool enabled) {
            bool seen = false;
            QTimer::singleShot(0, [&] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              QVERIFY(menu);
              seen = true;
              // The first action of the menu is taken to be the rename entry.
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
            emit tree.customContextMenuRequested(tree.visualItemRect(item).center());
            QVERIFY(seen);
          };
          // The parent of the selected b1 is the drive's root.
          QTreeWidgetItem* root = config.tree->SelectedItem()->parent();
          useMenu(root, false);
          QVERIFY(!config.labelEditing);
          QTreeWidgetItem* c = nullptr;
          for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == "c") c = root->child(i);
          }
          QVERIFY(c);
          // The menu renames the folder it was opened on, c, even though b1 is selected, and the
          // display then moves to c2.
          useMenu(c, true);
          QVERIFY(config.labelEditing);
          FinishLabelEdit(tree, "c2");
          QVERIFY(drive.Exists("c2"));
          QCOMPARE(PathShown(dialog), QString("C:\\c2\\"));
          Click(dialog, 1);
        },
        [&] { return ShowFileBrowser(config); });
    QCOMPARE(result, 1);
    QVERIFY(!drive.Exists("a"));
    // a was renamed away, and the typed xy did not produce axy.
    QVERIFY(!drive.Exists("axy"));
  }

  // When NewDir already exists, the new-folder button does nothing. Otherwise it makes the folder,
  // selects it and opens its label for editing, and accept is ignored until that edit ends.
  void newDirectoryIsNamedAtOnceAndNeverMadeTwice() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    drive.MakeDir("c\\NewDir");
    FileBrowserConfig config = FolderConfig("C:\\c\\");
    const int result = WithModal(
        [&](QDialog& dialog) {
          // NewDir exists: nothing is made and nothing changes.
          Click(dialog, 1049);
          QCOMPARE(PathShown(dialog), QString("C:\\c\\"));
          QVERIFY(!config.labelEditing);
          // In a\ it is made, selected, and its name opens for editing; accept waits meanwhile.
          Click(dialog, 1052);
          // After the parent button the root is selected, and its child(0) is a.
          config.tree->Control().setCurrentItem(config.tree->SelectedItem()->child(0));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\"));
          Click(dialog, 1049);
          QVERIFY(drive.Exists("a\\NewDir"));
          QCOMPARE(PathShown(dialog), QString("C:\\a\\NewDir\\"));
          QVERIFY(config.labelEditing);
          // Ignored while the label is being edited, so the dialog stays open.
          Click(dialog, 1);
          QVERIFY(dialog.isVisible());
          FinishLabelEdit(config.tree->Control(), QString::fromUtf8("出力"));
          QVERIFY(!config.labelEditing);
          QCOMPARE(PathShown(dialog), QString::fromUtf8("C:\\a\\出力\\"));
          Click(dialog, 1);
        },
        [&] { return ShowFileBrowser(config); });
    QCOMPARE(result, 1);
    // path holds the byte spelling of the new name, not its UTF-8 form.
    QCOMPARE(config.path, std::string("C:\\a\\\x8f\x6f\x97\xcd\\"));
    QVERIFY(!drive.Exists("a\\NewDir"));
    QVERIFY(drive.Exists("c\\NewDir"));
    // The existing c\NewDir was left alone, and nothing was made inside it.
    QVERIFY(!drive.Exists("c\\NewDir\\NewDir"));
  }

  // With the quit query returning true, the listing of 300 files ends early; the check accepts 0
  // to 101 rows.
  void pendingQuitEndsAListing() {
    TempDrive drive('C');
    for (int i = 0; i < 300; ++i) drive.WriteFile("many\\" + std::to_string(i) + ".txt", "");
    FileBrowserConfig config = ListingConfig("C:\\many\\");
    int rows = -1;
    zel::browser::SetQuitPendingQuery([] { return true; });
    WithModal(
        [&](QDialog& dialog) {
          rows = config.fileList->RowCount();
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(config); });
    // The query is global, so it is cleared to keep it out of the later tests.
    zel::browser::SetQuitPendingQuery(nullptr);
    QVERIFY(rows >= 0 && rows <= 101);
  }

  // A folder of 5000 files lists while the dialog goes on handling its events (painting among
  // them); the time it takes is printed.
  void largeFolderListsWhileTheDialogPaints() {
    TempDrive drive('C');
    for (int i = 0; i < 5000; ++i) {
      drive.WriteFile("big\\picture" + std::to_string(i) + ".jpg", "x");
    }
    // The browser starts at C:\, so the big folder is listed only once the script selects it.
    FileBrowserConfig config = ListingConfig("C:\\");
    int paintsWhileListing = 0;
    bool listing = false;
    config.hook = [&](QDialog&, const zel::browser::BrowserEvent& event, FileBrowserConfig&) {
      if (event.message == zel::browser::BrowserMessage::Paint && listing) ++paintsWhileListing;
    };
    WithModal(
        [&](QDialog& dialog) {
          // With a zero interval the timer requests a repaint on each turn of the event loop. The
          // hook counts paints only while listing is set.
          QTimer repaint;
          QObject::connect(&repaint, &QTimer::timeout, &dialog, [&] { dialog.repaint(); });
          repaint.start(0);
          QElapsedTimer clock;
          clock.start();
          listing = true;
          // big is the only child of the root. Selecting it lists the folder before setCurrentItem
          // returns, so the flag marks just that span.
          config.tree->Control().setCurrentItem(config.tree->SelectedItem()->child(0));
          listing = false;
          qInfo("listing 5000 files took %lld ms", static_cast<long long>(clock.elapsed()));
          QCOMPARE(config.fileList->RowCount(), 5000);
          Click(dialog, kCancel);
        },
        [&] { return ShowFileBrowser(config); });
    // At least one paint reached the hook during the listing, so events kept being handled while
    // the rows were added.
    QVERIFY(paintsWhileListing > 0);
  }
};

QTEST_MAIN(FileBrowserTest)
#include "file_browser_test.moc"
