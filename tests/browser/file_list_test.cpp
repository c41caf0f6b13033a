// The file list's rows, selection queries and sorting.
#include "browser/file_list.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include "browser/list_text.h"

using zel::browser::FileList;
using zel::browser::FileListKind;

namespace {

// Collects one column's text from every top-level row in display order, so a sort result can be
// compared as a whole list.
QStringList Column(const QTreeWidget& control, int column) {
  QStringList texts;
  for (int i = 0; i < control.topLevelItemCount(); ++i) {
    texts << control.topLevelItem(i)->text(column);
  }
  return texts;
}

// Reads the header title of each column; the count comes from the widget, so a kind with fewer
// columns yields a shorter list.
QStringList Headers(const QTreeWidget& control) {
  QStringList titles;
  for (int i = 0; i < control.columnCount(); ++i) titles << control.headerItem()->text(i);
  return titles;
}

}  // namespace

class FileListTest : public QObject {
  Q_OBJECT

 private slots:
  // The FileList objects here are temporaries destroyed at once, yet the checks pass on the
  // widgets, so the columns a kind sets up stay on the tree after the wrapper is gone.
  void kindsMakeTheirColumns() {
    QTreeWidget details, withSize, names;
    FileList(details, FileListKind::Details);
    FileList(withSize, FileListKind::DetailsAndSize);
    FileList(names, FileListKind::NamesOnly);
    QCOMPARE(Headers(details), (QStringList{" File Name ", " Size ", " Time "}));
    QCOMPARE(Headers(withSize),
             (QStringList{" File Name ", " Size ", " Time ", QString::fromUtf8(" 画像Size ")}));
    QCOMPARE(Headers(names), QStringList{" File Name "});
    QCOMPARE(details.columnWidth(0), 100);
    QCOMPARE(details.columnWidth(1), 70);
  }

  void fileRowsShowNameSizeAndTime() {
    QTreeWidget control;
    FileList list(control, FileListKind::Details);
    // AddFileRow returns the new row's index; 5000 KB shows as "   5,  0KB" and zero bytes still
    // shows as 1KB.
    QCOMPARE(list.AddFileRow("a.jpg", 5000 * 1024, 0), 0);
    // This name is given in the program's byte encoding, not UTF-8: column 0 shows converted text,
    // while CellText below must return the original bytes.
    QCOMPARE(list.AddFileRow("sub\\\x95\x5c.jpg", 0, 0), 1);
    QCOMPARE(Column(control, 0), (QStringList{"a.jpg", QString::fromUtf8("sub\\表.jpg")}));
    QCOMPARE(Column(control, 1), (QStringList{"   5,  0KB", "       1KB"}));
    // Compared against FormatTimeText itself, so the check holds in any local time zone.
    QCOMPARE(control.topLevelItem(0)->text(2),
             QString::fromStdString(zel::browser::FormatTimeText(0)));
    // The exact program text comes back, whatever the widget shows.
    QCOMPARE(list.CellText(1, 0), std::string("sub\\\x95\x5c.jpg"));

    QTreeWidget namesControl;
    FileList names(namesControl, FileListKind::NamesOnly);
    names.AddFileRow("a.zel", 10, 0);
    QCOMPARE(namesControl.columnCount(), 1);
    QCOMPARE(names.CellText(0, 0), std::string("a.zel"));
  }

  void selectedAndFocusedTexts() {
    QTreeWidget control;
    FileList list(control, FileListKind::Details);
    QCOMPARE(list.SelectedText(), std::string());
    QCOMPARE(list.FocusedText(), std::string());
    list.AddFileRow("one", 1, 0);
    list.AddFileRow("two", 1, 0);
    int focusChanges = 0;
    list.OnFocusChanged([&] { ++focusChanges; });
    // Making row 1 current counts as both the selection and the focus, and fires the focus
    // callback exactly once.
    control.setCurrentItem(control.topLevelItem(1));
    QCOMPARE(list.SelectedText(), std::string("two"));
    QCOMPARE(list.FocusedText(), std::string("two"));
    QCOMPARE(focusChanges, 1);
    list.Clear();
    QCOMPARE(list.SelectedText(), std::string());

    QListWidget lineControl;
    FileList lines(lineControl, FileListKind::Lines);
    lines.AppendRow("x.txt");
    lines.AppendRow("y.txt");
    lineControl.setCurrentRow(1);
    QCOMPARE(lines.SelectedText(), std::string("y.txt"));
    QCOMPARE(lines.FocusedText(), std::string("y.txt"));
    // A plain list has no columns to sort by.
    lines.Sort(0, zel::browser::kNextSortMode);
    QCOMPARE(lines.SortState(0), 0);
  }

  // Rows are b.bmp 3KB, a.zel 1KB, c.jpg 2KB. Column 0 steps through sort states 1, 2, 4, 5 and
  // back to 1: name up (a,b,c), name down (c,b,a), extension up (bmp,jpg,zel), extension down
  // (zel,jpg,bmp). Column 1 keeps its own state from 0, toggling 1 and 2: size up (a,c,b) and down
  // (b,c,a).
  void nameColumnClicksCycleOtherColumnsToggle() {
    QTreeWidget control;
    FileList list(control, FileListKind::Details);
    list.AddFileRow("b.bmp", 3 * 1024, 0);
    list.AddFileRow("a.zel", 1 * 1024, 0);
    list.AddFileRow("c.jpg", 2 * 1024, 0);
    // Focuses a.zel, which the last checks expect to keep through all the re-sorting.
    control.setCurrentItem(control.topLevelItem(1));
    QHeaderView* header = control.header();
    const auto click = [&](int column) {
      // Emitting sectionClicked drives the same sorting as a header click, without mouse
      // positions.
      emit header->sectionClicked(column);
      return Column(control, 0);
    };
    QCOMPARE(click(0), (QStringList{"a.zel", "b.bmp", "c.jpg"}));
    QCOMPARE(click(0), (QStringList{"c.jpg", "b.bmp", "a.zel"}));
    QCOMPARE(click(0), (QStringList{"b.bmp", "c.jpg", "a.zel"}));
    QCOMPARE(click(0), (QStringList{"a.zel", "c.jpg", "b.bmp"}));
    QCOMPARE(click(0), (QStringList{"a.zel", "b.bmp", "c.jpg"}));
    QCOMPARE(list.SortState(0), 1);

    QCOMPARE(click(1), (QStringList{"a.zel", "c.jpg", "b.bmp"}));
    QCOMPARE(click(1), (QStringList{"b.bmp", "c.jpg", "a.zel"}));
    QCOMPARE(click(1), (QStringList{"a.zel", "c.jpg", "b.bmp"}));
    // Sorting keeps the row that had the focus.
    QCOMPARE(list.FocusedText(), std::string("a.zel"));
    QCOMPARE(list.SelectedText(), std::string("a.zel"));
  }

  // Column 3 sorts by width times height: 640x480 beats 90x90 although it is lower as text, and
  // the empty cell of "none" has area 0, so it ends last in the first mode and first in the
  // second.
  void pictureSizeColumnSortsLargerFirst() {
    QTreeWidget control;
    FileList list(control, FileListKind::DetailsAndSize);
    // Size and time are all zero, so only the column 3 text decides the order.
    for (const char* row : {"small", "large", "none"}) list.AddFileRow(row, 0, 0);
    list.SetCellText(0, 3, "90x90x8");
    list.SetCellText(1, 3, "640x480x24");
    list.Sort(3, zel::browser::kNextSortMode);
    QCOMPARE(Column(control, 0), (QStringList{"large", "small", "none"}));
    list.Sort(3, zel::browser::kNextSortMode);
    QCOMPARE(Column(control, 0), (QStringList{"none", "small", "large"}));
  }
};

QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
