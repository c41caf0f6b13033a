// The directory tree and the scan on temporary drives.
#include "browser/directory_tree.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include "browser/directory_scan.h"
#include "browser/drive_list.h"
#include "tests/testkit/temp_drive.h"

using zel::browser::DirectoryTree;
using zel::browser::FileEntryRecord;
using zel::browser::GetTreeItemPath;
using zel::testkit::TempDrive;

namespace {

// Returns the column 0 texts of the direct children in tree order, so the comparisons also check
// the sort.
QStringList ChildLabels(const QTreeWidgetItem* item) {
  QStringList labels;
  for (int i = 0; i < item->childCount(); ++i) labels << item->child(i)->text(0);
  return labels;
}

// Files and folders of the examples: C:\a\b\ with siblings and files on every level.
void MakeExampleDrive(const TempDrive& drive) {
  drive.WriteFile("top.txt", "1");
  drive.WriteFile("a\\in-a.txt", "1");
  drive.WriteFile("a\\b\\in-b.txt", "1");
  drive.MakeDir("a\\b\\x");
  drive.MakeDir("a\\sibling");
  drive.MakeDir("Zed");
  drive.MakeDir("c");
}

}  // namespace

class DirectoryTreeTest : public QObject {
  Q_OBJECT

 private slots:
  // One top-level item labelled "C:", with no backslash, holding only the root's folders; the root
  // is expanded and selected.
  void rootPathListsTheDriveAndSelectsIt() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    QTreeWidget control;
    DirectoryTree tree(control);

    // BuildTreeForPath returns 1 when every component of the path was found.
    QCOMPARE(tree.BuildTreeForPath("C:\\"), 1);
    QCOMPARE(control.topLevelItemCount(), 1);
    QTreeWidgetItem* root = control.topLevelItem(0);
    QCOMPARE(root->text(0), QString("C:"));
    // Sorted ignoring letter case; files are not folders.
    QCOMPARE(ChildLabels(root), (QStringList{"a", "c", "Zed"}));
    QVERIFY(root->isExpanded());
    QCOMPARE(tree.SelectedItem(), root);
    QCOMPARE(tree.SelectedPath(), std::string("C:\\"));
    QVERIFY(DirectoryTree::ChildrenListed(root));
    // Only the levels on the path are read; a's own children are listed later, when a is reached.
    QVERIFY(!DirectoryTree::ChildrenListed(root->child(0)));
  }

  // Every level along the path is listed with its siblings, and the last one is selected, expanded
  // and listed.
  void deepPathListsEveryLevelAndSelectsTheLast() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    QTreeWidget control;
    DirectoryTree tree(control);

    QCOMPARE(tree.BuildTreeForPath("C:\\a\\b\\"), 1);
    QTreeWidgetItem* root = control.topLevelItem(0);
    QCOMPARE(ChildLabels(root), (QStringList{"a", "c", "Zed"}));
    QTreeWidgetItem* a = root->child(0);
    QCOMPARE(ChildLabels(a), (QStringList{"b", "sibling"}));
    QTreeWidgetItem* b = a->child(0);
    QCOMPARE(tree.SelectedItem(), b);
    QVERIFY(b->isExpanded());
    QVERIFY(DirectoryTree::ChildrenListed(b));
    QCOMPARE(ChildLabels(b), QStringList{"x"});
    // GetTreeItemPath joins the labels from the root down and ends with a backslash.
    QCOMPARE(GetTreeItemPath(b), std::string("C:\\a\\b\\"));
  }

  // Path components are matched without regard to letter case.
  void componentsMatchIgnoringCaseAndKeepTheStoredSpelling() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    QTreeWidget control;
    DirectoryTree tree(control);

    // Without the final backslash the last component is still a folder to build.
    QCOMPARE(tree.BuildTreeForPath("C:\\A\\B"), 1);
    // The reported path takes its spelling from the tree's labels, a and b, not from the request,
    // and gains a final backslash.
    QCOMPARE(tree.SelectedPath(), std::string("C:\\a\\b\\"));
  }

  // A component that does not exist makes BuildTreeForPath return 0, with nothing selected.
  void missingComponentStopsWithNothingSelected() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    QTreeWidget control;
    DirectoryTree tree(control);

    QCOMPARE(tree.BuildTreeForPath("C:\\a\\missing\\b\\"), 0);
    QCOMPARE(tree.SelectedItem(), nullptr);
    // With no selection the path reads as a lone backslash, the same value the picker returns for
    // a missing start folder.
    QCOMPARE(tree.SelectedPath(), std::string("\\"));
    // Built down to the last level that exists.
    QCOMPARE(ChildLabels(control.topLevelItem(0)->child(0)), (QStringList{"b", "sibling"}));
    // A prefix of a folder's name is not that folder.
    QCOMPARE(tree.BuildTreeForPath("C:\\sib\\"), 0);
  }

  // kScanDescend walks the whole drive, calling the callback once for each entry and inserting the
  // folders it meets into the tree.
  void recursiveListingReportsFilesBySubPath() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    QTreeWidget control;
    DirectoryTree tree(control);
    // Only the root item is made, so the folders under it come from the scan alone.
    QTreeWidgetItem* root = tree.InsertSorted(nullptr, "C:");

    QStringList files, folders;
    // Entries whose attributes have bit 0x10 set are counted as folders here. Returning 0 lets the
    // scan go on; the next test shows -1 stopping it.
    const zel::browser::EntryCallback collect = [&](DirectoryTree&, const FileEntryRecord& entry) {
      const QString name = QString::fromStdString(std::string(entry.RelativeName()));
      (entry.attributes & 0x10 ? folders : files) << name;
      return 0;
    };
    // Both paths are the drive root, so each RelativeName is the entry's path below C:\, for
    // example a\b\in-b.txt.
    zel::browser::ListDirectory(tree, zel::browser::kScanDescend, root, "C:\\", "C:\\", collect);
    // Sorted because only the set of entries is checked, not the order the scan gives them in.
    files.sort();
    folders.sort();
    QCOMPARE(files, (QStringList{"a\\b\\in-b.txt", "a\\in-a.txt", "top.txt"}));
    // QStringList::sort is case-sensitive by default, which puts Zed before a.
    QCOMPARE(folders, (QStringList{"Zed", "a", "a\\b", "a\\b\\x", "a\\sibling", "c"}));
    // "." and ".." reach neither the callback nor the tree; the visited levels are in the tree.
    QCOMPARE(ChildLabels(root), (QStringList{"a", "c", "Zed"}));
    // root->child(0)->child(0) is a\b. Its folder x was inserted while descending, and a\b is
    // marked as listed.
    QCOMPARE(ChildLabels(root->child(0)->child(0)), QStringList{"x"});
    QVERIFY(DirectoryTree::ChildrenListed(root->child(0)->child(0)));

    // A second listing finds the children instead of adding them again.
    files.clear();
    folders.clear();
    // The callback still sees all three files a second time, but no item is added twice.
    zel::browser::ListDirectory(tree, zel::browser::kScanDescend, root, "C:\\", "C:\\", collect);
    QCOMPARE(files.size(), 3);
    QCOMPARE(ChildLabels(root), (QStringList{"a", "c", "Zed"}));
  }

  // A callback result of -1 stops something different for each kind of entry: after a file it ends
  // the remaining files, and after a folder it keeps the scan out of that folder.
  void callbackStopsFilesOrDescent() {
    TempDrive drive('C');
    drive.WriteFile("1.txt", "");
    drive.WriteFile("2.txt", "");
    drive.WriteFile("sub\\3.txt", "");
    QTreeWidget control;
    DirectoryTree tree(control);
    QTreeWidgetItem* root = tree.InsertSorted(nullptr, "C:");

    int files = 0;
    zel::browser::ListDirectory(tree, zel::browser::kScanDescend, root, "C:\\", "C:\\",
                                [&](DirectoryTree&, const FileEntryRecord& entry) {
                                  if (entry.attributes & 0x10) return -1;
                                  ++files;
                                  return -1;
                                });
    // The first file stops the files; the sub-folder is still inserted but not entered.
    QCOMPARE(files, 1);
    QCOMPARE(ChildLabels(root), QStringList{"sub"});
    // sub is only inserted, never read, so ChildrenListed stays false.
    QVERIFY(!DirectoryTree::ChildrenListed(root->child(0)));
  }

  // kScanInsert on a folder that does not exist returns 0 without calling the callback or adding
  // any child.
  void folderThatCannotBeReadStaysEmpty() {
    TempDrive drive('C');
    QTreeWidget control;
    DirectoryTree tree(control);
    QTreeWidgetItem* root = tree.InsertSorted(nullptr, "C:");
    bool called = false;
    QCOMPARE(zel::browser::ScanDirectory(tree, zel::browser::kScanInsert, root, "C:\\gone\\",
                                         "C:\\gone\\",
                                         [&](DirectoryTree&, const FileEntryRecord&) {
                                           called = true;
                                           return 0;
                                         }),
             0);
    QVERIFY(!called);
    QCOMPARE(root->childCount(), 0);
    // A drive that is not mapped builds nothing below its root.
    QCOMPARE(tree.BuildTreeForPath("Q:\\"), 1);
    QCOMPARE(control.topLevelItem(0)->childCount(), 0);
  }

  // Folder names are stored as CP932 bytes. The tree shows them decoded, and SelectedPath gives
  // back the original bytes.
  void japaneseNamesShowAsUnicodeOthersAreLeftOut() {
    TempDrive drive('C');
    drive.MakeDir("\x95\x5c\x8e\xa6");  // 表示, whose first character ends in the byte '\'
    // A name without a CP932 form is not shown at all rather than garbled.
    QVERIFY(QDir(QString::fromStdString(drive.Root()))
                .mkdir(QString::fromUtf8("smile\xF0\x9F\x98\x80")));
    QTreeWidget control;
    DirectoryTree tree(control);
    // The path is built from raw bytes. The folder must be matched as a single component and not
    // split where its second byte equals a backslash.
    QCOMPARE(tree.BuildTreeForPath("C:\\\x95\x5c\x8e\xa6\\"), 1);
    QCOMPARE(tree.SelectedItem()->text(0), QString::fromUtf8("表示"));
    // The root's only child is the CP932 folder, so the folder whose name has no such form was
    // skipped.
    QCOMPARE(ChildLabels(control.topLevelItem(0)), QStringList{QString::fromUtf8("表示")});
    QCOMPARE(tree.SelectedPath(), std::string("C:\\\x95\x5c\x8e\xa6\\"));
  }

  void expandingSwitchesTheFolderImage() {
    TempDrive drive('C');
    MakeExampleDrive(drive);
    QTreeWidget control;
    DirectoryTree tree(control);
    tree.BuildTreeForPath("C:\\a\\");
    QTreeWidgetItem* a = tree.SelectedItem();
    const QIcon open = a->icon(0);
    a->setExpanded(false);
    // QIcon has no equality operator, so the cache keys show that the collapsed item carries a
    // different image.
    QVERIFY(a->icon(0).cacheKey() != open.cacheKey());
  }

  // Other drives may be listed too, so the test checks relative order with indexOf instead of
  // comparing the whole list. Z: is expected even though no TempDrive maps it.
  void driveListShowsMappedDrivesInLetterOrder() {
    TempDrive c('C');
    TempDrive d('D');
    QComboBox control;
    zel::browser::DriveList drives(control);
    QStringList items;
    for (int i = 0; i < control.count(); ++i) items << control.itemText(i);
    QVERIFY(items.indexOf("C:") >= 0);
    QVERIFY(items.indexOf("C:") < items.indexOf("D:"));
    QVERIFY(items.indexOf("D:") < items.indexOf("Z:"));
    // The letter is matched without regard to case, and the rest of the path is ignored.
    drives.SelectDriveOf("d:\\photos\\");
    QCOMPARE(drives.SelectedText(), std::string("D:"));
    drives.SelectDriveOf("Q:\\");
    // Asking for an unmapped drive keeps the previous selection.
    QCOMPARE(drives.SelectedText(), std::string("D:"));
  }
};

QTEST_MAIN(DirectoryTreeTest)
#include "directory_tree_test.moc"
