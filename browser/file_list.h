// The file list beside the directory tree: the files of the selected folder (and, when asked, of
// its sub-folders) with their size and creation time, sortable by column.
#pragma once

#include <QIcon>
#include <QListWidget>
#include <QTreeWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zel::browser {

enum class FileListKind : int {
  Lines = 1,           // a plain list of names
  Details = 2,         // name, size, time
  DetailsAndSize = 3,  // name, size, time, picture size
  NamesOnly = 4,       // name
};

class FileList {
 public:
  // `control` is a QListWidget for Lines and a QTreeWidget for the other kinds; the columns of the
  // kind are made here.
  FileList(QWidget& control, FileListKind kind);

  FileListKind Kind() const { return kind_; }
  QTreeWidget* Report() const { return report_; }

  void Clear();
  int RowCount() const;
  // Appends a row whose first cell is `name`; its item data is the number of rows before it.
  // Returns its index.
  int AppendRow(std::string_view name);
  // Appends a file's row: the name and, unless the kind shows only names, the size and the
  // creation time.
  int AddFileRow(std::string_view name, std::uint64_t size, std::uint64_t creationTime);
  void SetCellText(int row, int column, std::string_view cp932);
  std::string CellText(int row, int column) const;

  // The first selected row's name, or empty when none is selected.
  std::string SelectedText() const;
  // The name of the row that has the focus, or empty.
  std::string FocusedText() const;
  // Called when another row takes the focus.
  void OnFocusChanged(std::function<void()> handler) { focusChanged_ = std::move(handler); }

  // Sorts by `column` in `mode` (see list_text.h); kNextSortMode advances the column's mode, as a
  // click on its header does. Mode 0 does nothing.
  void Sort(int column, int mode);
  int SortState(int column) const;

 private:
  QTreeWidgetItem* NewItem(std::string_view name);

  FileListKind kind_;
  QIcon fileIcon_;
  QListWidget* lines_ = nullptr;
  QTreeWidget* report_ = nullptr;
  std::array<int, 10> sortStates_{};
  std::function<void()> focusChanged_;
  // Ends the control's calls into this object when it goes, even if the control stays.
  QObject connections_;
};

}  // namespace zel::browser
