/*
 * Keeps a QTreeWidget as a folder tree. Siblings stay in alphabetical order, and a per-item flag
 * records whether the item's sub-folders were read. The icon follows the expand state.
 * BuildTreeForPath clears the tree and lays down one chain from the path's first part to its last
 * folder: ListDirectory fills each level through InsertSorted, and FindChild steps to the next
 * part. GetTreeItemPath goes the other way, joining the labels from an item up to its top with
 * '\'.
 */
#include "browser/directory_tree.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>

#include "browser/directory_scan.h"
#include "browser/item_text.h"
#include "browser/list_text.h"
#include "platform/host.h"
#include "platform/program_path.h"

namespace zel::browser {
namespace {

// 0 is set by InsertSorted and 1 by SetChildrenListed once ListDirectory has read the folder, so
// each folder is inserted from disk only once.
constexpr int kListedRole = Qt::UserRole + 1;

// The tree's alphabetical order: letter case ignored, then the bytes.
bool SortsBefore(std::string_view a, std::string_view b) {
  // Case-blind order decides first, so "abc" sorts before "ABD". Only names equal apart from case
  // fall back to the bytes, where "ABC" precedes "abc".
  const int order = CompareIgnoringAsciiCase(a, b);
  return order != 0 ? order < 0 : a < b;
}

}  // namespace

DirectoryTree::DirectoryTree(QTreeWidget& control)
    : control_(control),
      closedFolder_(QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon)),
      openFolder_(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon)) {
  control_.setColumnCount(1);
  control_.setHeaderHidden(true);
  control_.setRootIsDecorated(false);
  control_.setIconSize(QSize(16, 16));
  control_.setSortingEnabled(false);
  control_.setSelectionMode(QAbstractItemView::SingleSelection);
  control_.setDragEnabled(false);
  control_.setExpandsOnDoubleClick(true);
  // A long folder name is shown whole and the tree scrolls sideways to it, instead of cutting it.
  control_.header()->setStretchLastSection(false);
  control_.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  control_.setTextElideMode(Qt::ElideNone);
  // A name opens for editing by F2 or the browser's context menu, never by a click: a second
  // click on the selected folder is too easily made to rename a folder on disk.
  control_.setEditTriggers(QAbstractItemView::EditKeyPressed);
  QObject::connect(&control_, &QTreeWidget::itemExpanded, &connections_,
                   [this](QTreeWidgetItem* item) { ShowExpanded(item, true); });
  QObject::connect(&control_, &QTreeWidget::itemCollapsed, &connections_,
                   [this](QTreeWidgetItem* item) { ShowExpanded(item, false); });
}

QTreeWidgetItem* DirectoryTree::InsertSorted(QTreeWidgetItem* parent, std::string_view label) {
  auto* item = new QTreeWidgetItem;
  SetLabel(item, label);
  item->setData(0, kListedRole, 0);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  ShowExpanded(item, false);
  // A null parent inserts at the top level, as BuildTreeForPath does for the path's first part.
  const int count = parent ? parent->childCount() : control_.topLevelItemCount();
  int position = count;
  // Relies on the siblings already being sorted and stops at the first one that sorts after the
  // label; none found means the end. Inserting "b" among "A", "C" stops at i = 1.
  for (int i = 0; i < count; ++i) {
    const QTreeWidgetItem* sibling = parent ? parent->child(i) : control_.topLevelItem(i);
    if (SortsBefore(label, Label(sibling))) {
      position = i;
      break;
    }
  }
  if (parent) {
    parent->insertChild(position, item);
  } else {
    control_.insertTopLevelItem(position, item);
  }
  return item;
}

void DirectoryTree::Rename(QTreeWidgetItem* item, std::string_view label) {
  SetLabel(item, label);
  QTreeWidgetItem* parent = item->parent();
  if (!parent) return;
  // Moving the item is not a change of folder: no selection signal may reach the browser.
  const QSignalBlocker quiet(control_);
  // Both states are read before the item is taken out and set again after it is put back.
  const bool expanded = item->isExpanded();
  const bool selected = item->isSelected();
  parent->takeChild(parent->indexOfChild(item));
  int position = parent->childCount();
  // The search runs after the take, so the item is never compared with itself.
  for (int i = 0; i < parent->childCount(); ++i) {
    if (SortsBefore(label, Label(parent->child(i)))) {
      position = i;
      break;
    }
  }
  parent->insertChild(position, item);
  item->setExpanded(expanded);
  if (selected) {
    control_.setCurrentItem(item);
    item->setSelected(true);
  }
  control_.scrollToItem(item);
}

QTreeWidgetItem* DirectoryTree::FindChild(const QTreeWidgetItem* parent, std::string_view name) {
  for (int i = 0; i < parent->childCount(); ++i) {
    if (platform::EqualIgnoringAsciiCase(Label(parent->child(i)), name)) return parent->child(i);
  }
  return nullptr;
}

std::string DirectoryTree::Label(const QTreeWidgetItem* item) { return ProgramTextOf(*item, 0); }

void DirectoryTree::SetLabel(QTreeWidgetItem* item, std::string_view label) {
  SetProgramText(*item, 0, label);
}

// An item with no value in this role reads as 0, so it counts as not yet listed.
bool DirectoryTree::ChildrenListed(const QTreeWidgetItem* item) {
  return item->data(0, kListedRole).toInt() == 1;
}

void DirectoryTree::SetChildrenListed(QTreeWidgetItem* item) { item->setData(0, kListedRole, 1); }

void DirectoryTree::ShowExpanded(QTreeWidgetItem* item, bool expanded) const {
  item->setIcon(0, expanded ? openFolder_ : closedFolder_);
}

QTreeWidgetItem* DirectoryTree::SelectedItem() const {
  const auto selected = control_.selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

std::string DirectoryTree::SelectedPath() const { return GetTreeItemPath(SelectedItem()); }

// For "C:\Data\Music" the path becomes "C:\Data\Music\". "C:" is inserted at the top and "C:\" is
// listed, then "Data" is found and listed, then "Music". Music is listed as well before the loop
// ends, so its children show.
int DirectoryTree::BuildTreeForPath(std::string_view path) {
  control_.clearSelection();
  control_.clear();
  std::string full(path);
  if (!full.empty()) platform::EnsureTrailingSeparator(full);
  QTreeWidgetItem* current = nullptr;
  for (std::size_t i = platform::FindSeparator(full); i != std::string::npos;
       i = platform::FindSeparator(full, i + 1)) {
    const std::string prefix = full.substr(0, i);
    // Only the first separator makes an item; later rounds go on from the child FindChild
    // returned.
    if (!current) current = InsertSorted(nullptr, prefix);
    const std::string folder = prefix + '\\';
    ListDirectory(*this, kScanInsert, current, folder, folder, nullptr);
    // The last separator ends the walk once the final folder's own children are listed.
    if (i + 1 == full.size()) break;
    const std::size_t next = platform::FindSeparator(full, i + 1);
    current = FindChild(current, std::string_view(full).substr(i + 1, next - i - 1));
    // A part missing from the tree stops the build at its parent with nothing selected, and the
    // result is 0.
    if (!current) {
      control_.viewport()->update();
      return 0;
    }
  }
  // An empty path never enters the loop, so it leaves an empty tree and still returns 1.
  if (current) {
    current->setExpanded(true);
    control_.setCurrentItem(current);
    current->setSelected(true);
    control_.scrollToItem(current, QAbstractItemView::PositionAtTop);
  }
  control_.viewport()->update();
  return 1;
}

std::string GetTreeItemPath(const QTreeWidgetItem* item) {
  // Starting from "\" makes the result end with a separator. Data under C: gives "Data\", then
  // "\Data\", then "C:\Data\", and a null item gives "\".
  std::string path = "\\";
  for (; item; item = item->parent()) {
    path.insert(0, DirectoryTree::Label(item));
    if (item->parent()) path.insert(0, "\\");
  }
  return path;
}

}  // namespace zel::browser
