/*
 * Drives a file list control of one of two shapes: a QListWidget for the Lines kind, or a
 * QTreeWidget shown as a flat report whose columns come from the kind. The constructor keeps only
 * the pointer that matches both the kind and the control's type, so lines_ and report_ are never
 * both set; when neither is set, AppendRow returns -1 and texts come back empty. Clicking a header
 * sorts the rows by hand through Sort, which remembers each column's mode in sortStates_, and
 * focus changes reach the callback in focusChanged_.
 */
#include "browser/file_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "browser/item_text.h"
#include "browser/list_text.h"

namespace zel::browser {
namespace {

// Holds, on column 0, the row's position at the moment the item was made.
constexpr int kOrderRole = Qt::UserRole + 1;

struct Column {
  const char* title;
  int width;
};

// Gives the titles and pixel widths for each kind; the Lines kind has one text per row and no
// columns.
std::vector<Column> ColumnsOf(FileListKind kind) {
  switch (kind) {
    case FileListKind::Details:
      return {{" File Name ", 100}, {" Size ", 70}, {" Time ", 100}};
    case FileListKind::DetailsAndSize:
      return {{" File Name ", 100}, {" Size ", 70}, {" Time ", 100}, {" 画像Size ", 100}};
    case FileListKind::NamesOnly:
      return {{" File Name ", 100}};
    case FileListKind::Lines:
      break;
  }
  return {};
}

}  // namespace

FileList::FileList(QWidget& control, FileListKind kind)
    : kind_(kind), fileIcon_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {
  if (kind == FileListKind::Lines) {
    lines_ = qobject_cast<QListWidget*>(&control);
    if (lines_) {
      // currentRowChanged sends -1 when the list empties; only a real row counts as a focus
      // change.
      QObject::connect(lines_, &QListWidget::currentRowChanged, &connections_, [this](int row) {
        if (row >= 0 && focusChanged_) focusChanged_();
      });
    }
    return;
  }
  report_ = qobject_cast<QTreeWidget*>(&control);
  if (!report_) return;
  const auto columns = ColumnsOf(kind);
  report_->setColumnCount(static_cast<int>(columns.size()));
  QStringList titles;
  for (const auto& column : columns) titles << QString::fromUtf8(column.title);
  report_->setHeaderLabels(titles);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    report_->setColumnWidth(i, columns[i].width);
  }
  report_->setRootIsDecorated(false);
  report_->setIconSize(QSize(16, 16));
  // Qt's own sorting stays off, so rows keep the order they were added in until Sort reorders
  // them.
  report_->setSortingEnabled(false);
  report_->header()->setSectionsClickable(true);
  report_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QObject::connect(report_->header(), &QHeaderView::sectionClicked, &connections_,
                   [this](int column) { Sort(column, kNextSortMode); });
  // Typing looks for a row in the current cell's column: the current cell stays on the names,
  // wherever the row was clicked.
  QObject::connect(report_->selectionModel(), &QItemSelectionModel::currentChanged, &connections_,
                   [this](const QModelIndex& current) {
                     if (current.isValid() && current.column() != 0) {
                       // NoUpdate moves the current cell without touching the selection.
                       report_->selectionModel()->setCurrentIndex(current.siblingAtColumn(0),
                                                                  QItemSelectionModel::NoUpdate);
                     }
                   });
  QObject::connect(report_, &QTreeWidget::currentItemChanged, &connections_,
                   [this](QTreeWidgetItem* current) {
                     // current is null when the report is cleared, and that is not reported.
                     if (current && focusChanged_) focusChanged_();
                   });
}

void FileList::Clear() {
  if (lines_) lines_->clear();
  if (report_) report_->clear();
}

int FileList::RowCount() const {
  if (lines_) return lines_->count();
  if (report_) return report_->topLevelItemCount();
  return 0;
}

QTreeWidgetItem* FileList::NewItem(std::string_view name) {
  auto* item = new QTreeWidgetItem;
  item->setIcon(0, fileIcon_);
  // RowCount is read before the item is added, so the first item gets 0 and the next gets 1.
  item->setData(0, kOrderRole, RowCount());
  SetProgramText(*item, 0, name);
  return item;
}

int FileList::AppendRow(std::string_view name) {
  // The count before appending is the new row's index: with 3 rows, the new one is row 3.
  const int row = RowCount();
  if (lines_) {
    auto* line = new QListWidgetItem;
    SetProgramText(*line, name);
    lines_->addItem(line);
  } else if (report_) {
    report_->addTopLevelItem(NewItem(name));
  } else {
    return -1;
  }
  return row;
}

int FileList::AddFileRow(std::string_view name, std::uint64_t size, std::uint64_t creationTime) {
  const int row = AppendRow(name);
  // Only report rows with more than a name column get size and time cells.
  if (row < 0 || !report_ || kind_ == FileListKind::NamesOnly) return row;
  SetCellText(row, 1, FormatSizeText(size));
  SetCellText(row, 2, FormatTimeText(creationTime));
  return row;
}

void FileList::SetCellText(int row, int column, std::string_view cp932) {
  // A column beyond the report, or a row it does not have, leaves nothing changed.
  if (!report_ || column >= report_->columnCount()) return;
  QTreeWidgetItem* item = report_->topLevelItem(row);
  if (!item) return;
  SetProgramText(*item, column, cp932);
}

std::string FileList::CellText(int row, int column) const {
  if (lines_) {
    const QListWidgetItem* line = lines_->item(row);
    return line && column == 0 ? ProgramTextOf(*line) : std::string();
  }
  const QTreeWidgetItem* item = report_ ? report_->topLevelItem(row) : nullptr;
  return item ? ProgramTextOf(*item, column) : std::string();
}

std::string FileList::SelectedText() const {
  if (lines_) {
    const auto selected = lines_->selectedItems();
    return selected.isEmpty() ? std::string() : ProgramTextOf(*selected.front());
  }
  if (!report_) return {};
  // The first selected row in display order gives its name cell.
  for (int row = 0; row < report_->topLevelItemCount(); ++row) {
    if (report_->topLevelItem(row)->isSelected()) return CellText(row, 0);
  }
  return {};
}

std::string FileList::FocusedText() const {
  // With no current line, currentRow is -1, which finds no item and so gives empty text.
  if (lines_) return CellText(lines_->currentRow(), 0);
  if (!report_ || !report_->currentItem()) return {};
  return ProgramTextOf(*report_->currentItem(), 0);
}

void FileList::Sort(int column, int mode) {
  if (!report_ || column < 0 || column >= static_cast<int>(sortStates_.size())) return;
  // kNextSortMode asks NextSortMode for the mode that follows the column's stored one. A mode of 0
  // leaves both the rows and the stored state as they are.
  if (mode == kNextSortMode) mode = NextSortMode(column, sortStates_[column]);
  if (mode == 0) return;
  QTreeWidgetItem* current = report_->currentItem();
  const QList<QTreeWidgetItem*> selected = report_->selectedItems();
  std::vector<std::pair<std::string, QTreeWidgetItem*>> rows;
  // Every row is taken out and keyed by its text in the sorted column; stable_sort keeps rows with
  // equal keys in their present order.
  while (report_->topLevelItemCount() > 0) {
    QTreeWidgetItem* item = report_->takeTopLevelItem(0);
    rows.emplace_back(ProgramTextOf(*item, column), item);
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return CompareListTexts(column, mode, a.first, b.first) < 0;
  });
  QList<QTreeWidgetItem*> sorted;
  for (const auto& row : rows) sorted.push_back(row.second);
  report_->insertTopLevelItems(0, sorted);
  // The current row and the selected rows saved before the items were taken out are set back.
  if (current) report_->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  for (auto* item : selected) item->setSelected(true);
  sortStates_[column] = mode;
}

int FileList::SortState(int column) const {
  // Columns outside the stored states report 0.
  return column >= 0 && column < static_cast<int>(sortStates_.size()) ? sortStates_[column] : 0;
}

}  // namespace zel::browser
