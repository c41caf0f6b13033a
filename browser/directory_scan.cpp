#include "browser/directory_scan.h"

namespace zel::browser {
namespace {

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

bool IsFolder(std::uint32_t attributes) {
  return attributes != platform::kInvalidAttributes && (attributes & platform::kAttrDirectory);
}

// A record for `entry` of `folder`; nullopt when its path would not fit in a path buffer, so that
// such an entry is left out rather than cut to a different name.
std::optional<FileEntryRecord> MakeRecord(QTreeWidgetItem* item, std::string_view folder,
                                          std::string_view root, const platform::EntryInfo& entry) {
  FileEntryRecord record;
  record.path.assign(folder).append(entry.name);
  if (record.path.size() >= platform::kMaxPath) return std::nullopt;
  record.rootLength = root.size();
  record.folderLength = folder.size();
  record.parentItem = item;
  record.found = entry;
  record.attributes = platform::GetAttributes(record.path);
  return record;
}

}  // namespace

int ScanDirectory(DirectoryTree& tree, int flags, QTreeWidgetItem* item, std::string_view folder,
                  std::string_view root, const EntryCallback& callback) {
  if (!IsFolder(platform::GetAttributes(folder))) return 0;
  const std::vector<platform::EntryInfo> entries =
      platform::FindEntries(std::string(folder) + "*.*");

  if (callback) {
    for (const auto& entry : entries) {
      if (IsDotEntry(entry.name)) continue;
      auto record = MakeRecord(item, folder, root, entry);
      if (!record || IsFolder(record->attributes)) continue;
      if (callback(tree, *record) == -1) break;
    }
  }

  bool stopDescending = false;
  for (const auto& entry : entries) {
    if (IsDotEntry(entry.name)) continue;
    auto record = MakeRecord(item, folder, root, entry);
    if (!record || !IsFolder(record->attributes)) continue;
    QTreeWidgetItem* child = (flags & kScanInsert) ? tree.InsertSorted(item, entry.name)
                                                   : DirectoryTree::FindChild(item, entry.name);
    // A folder made after the tree was filled is not there; its siblings are not visited either.
    if (!child) return 1;
    if (callback && callback(tree, *record) == -1) stopDescending = true;
    if (!stopDescending && (flags & kScanDescend)) {
      ListDirectory(tree, flags, child, record->path + '\\', root, callback);
    }
  }
  return 1;
}

void ListDirectory(DirectoryTree& tree, int flags, QTreeWidgetItem* item, std::string_view folder,
                   std::string_view root, const EntryCallback& callback) {
  if (!DirectoryTree::ChildrenListed(item)) {
    ScanDirectory(tree, flags | kScanInsert, item, folder, root, callback);
  } else if (callback) {
    ScanDirectory(tree, flags & ~kScanInsert, item, folder, root, callback);
  }
  DirectoryTree::SetChildrenListed(item);
}

}  // namespace zel::browser
