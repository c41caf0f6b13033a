// The directory tree of the file browser: one drive as the root item, the chain of folders down to
// the current folder with each level's sibling folders, and the folders of every folder visited.
// Items are filled lazily, the first time their folder is listed (see directory_scan.h).
//
// Each item keeps its name as program text (CP932) beside the label shown, a folder image
// (closed or open) and a children-listed flag that turns 1 on the item's first listing.
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <string>
#include <string_view>

namespace zel::browser {

class DirectoryTree {
 public:
  // Takes over the look and the item handling of `control`; the control stays the dialog's.
  explicit DirectoryTree(QTreeWidget& control);

  QTreeWidget& Control() { return control_; }
  const QTreeWidget& Control() const { return control_; }

  // A new item in sorted position below `parent` (a root item when `parent` is null), with the
  // closed-folder image and the children-listed flag 0.
  QTreeWidgetItem* InsertSorted(QTreeWidgetItem* parent, std::string_view label);
  // The first child of `parent` whose label equals `name` ignoring ASCII letter case.
  static QTreeWidgetItem* FindChild(const QTreeWidgetItem* parent, std::string_view name);

  static std::string Label(const QTreeWidgetItem* item);
  static void SetLabel(QTreeWidgetItem* item, std::string_view label);
  // A new label for a renamed folder, which moves to its sorted place among its siblings,
  // keeping its children, its selection and whether it is open.
  void Rename(QTreeWidgetItem* item, std::string_view label);
  static bool ChildrenListed(const QTreeWidgetItem* item);
  static void SetChildrenListed(QTreeWidgetItem* item);
  // The open-folder image for an expanded item, the closed one otherwise.
  void ShowExpanded(QTreeWidgetItem* item, bool expanded) const;

  QTreeWidgetItem* SelectedItem() const;
  // The selected item's path, or "\" when nothing is selected.
  std::string SelectedPath() const;

  // Rebuilds the tree from the drive of `path` down to its last folder, listing each level's
  // folders; selects, expands and scrolls to that folder. When a component does not exist the
  // tree stays built down to its parent, nothing is selected, and the result is 0.
  int BuildTreeForPath(std::string_view path);

 private:
  QTreeWidget& control_;
  QIcon closedFolder_;
  QIcon openFolder_;
  // Ends the control's calls into this object when it goes, even if the control stays.
  QObject connections_;
};

// The path of `item`: the labels from the root down, each followed by '\' ("C:\photos\").
// "\" for no item.
std::string GetTreeItemPath(const QTreeWidgetItem* item);

}  // namespace zel::browser
