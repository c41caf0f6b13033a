// The directory scan that feeds the tree and the file list: the files of one folder go to an
// entry callback, its sub-folders are inserted into the tree (or found there) and, on request,
// scanned in turn.
#pragma once

#include <QTreeWidgetItem>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "browser/directory_tree.h"
#include "platform/host.h"

namespace zel::browser {

// One entry found by a scan.
struct FileEntryRecord {
  std::string path;               // folder + name, without a trailing '\'
  std::size_t rootLength = 0;     // path.substr(rootLength): the name relative to the scan's root
  std::size_t folderLength = 0;   // the length of the folder being scanned
  QTreeWidgetItem* parentItem{};  // the tree item of that folder
  platform::EntryInfo found;      // the entry as the folder listing reports it
  std::uint32_t attributes = 0;   // read again from path; kInvalidAttributes when unreadable

  std::string_view RelativeName() const { return std::string_view(path).substr(rootLength); }
};

// Called for every entry; -1 stops: the rest of the files, or the descent below this folder.
using EntryCallback = std::function<int(DirectoryTree&, const FileEntryRecord&)>;

enum ScanFlags : int {
  kScanInsert = 1,   // insert the sub-folders into the tree
  kScanDescend = 2,  // scan the sub-folders too
};

// Reads `folder` (ending with '\'): first its files, to `callback` when one is given, then its
// sub-folders, inserted below `item` with kScanInsert or else found there by name. A sub-folder
// missing from the tree ends the whole scan. 0 when the folder cannot be read.
int ScanDirectory(DirectoryTree& tree, int flags, QTreeWidgetItem* item, std::string_view folder,
                  std::string_view root, const EntryCallback& callback);

// Scans an item's folder: the first time with kScanInsert, so that its children appear; later
// only when there is a callback, finding the children that exist.
void ListDirectory(DirectoryTree& tree, int flags, QTreeWidgetItem* item, std::string_view folder,
                   std::string_view root, const EntryCallback& callback);

}  // namespace zel::browser
