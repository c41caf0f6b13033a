// The reusable file browser: a dialog template whose drive list, directory tree, file list, path
// display and tool buttons are wired together by a FileBrowserConfig. The open-album dialog and
// the directory picker are its two configurations.
//
// A control id of 0 means the dialog has no such control. The caller fills the ids, the kind of
// file list, the callbacks and the start path, calls ShowFileBrowser, and finds the chosen path
// in `path` afterwards: the selected folder (ending with '\'), followed by the selected file's
// name unless the browser picks folders only.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "app/dialog_template.h"
#include "browser/directory_scan.h"
#include "browser/directory_tree.h"
#include "browser/drive_list.h"
#include "browser/file_list.h"

class QPainter;

namespace zel::browser {

struct FileBrowserConfig;

// What the browser tells its hook, before it handles the event itself.
enum class BrowserMessage {
  Initialise,        // after the controls are made, before the tree is built
  Command,           // a button or check box of the template was pressed (controlId)
  FileFocusChanged,  // another row of the file list has the focus
  Paint,             // the dialog paints its own surface (painter)
  Destroy,           // the dialog is closing
};
struct BrowserEvent {
  BrowserMessage message;
  int controlId = 0;
  QPainter* painter = nullptr;
};
// A hook may set closeRequested and closeResult to close the dialog with that result (not while a
// folder name is being edited).
using BrowserHook = std::function<void(QDialog&, const BrowserEvent&, FileBrowserConfig&)>;

// Decides for each file found whether the browser adds its row: 1 adds it, anything else skips it
// (the callback may have added a row of its own).
using FileEntryCallback = std::function<int(FileBrowserConfig&, const FileEntryRecord&)>;

struct FileBrowserConfig {
  // Control ids of the template.
  int treeId = 0;
  int driveListId = 0;
  int fileListId = 0;
  int desktopButtonId = 0;
  int newDirectoryButtonId = 0;
  int parentButtonId = 0;
  int rereadButtonId = 0;
  int renameButtonId = 0;
  int pathDisplayId = 0;
  int acceptButtonId = 0;
  int cancelButtonId = 0;
  int subdirectoriesBoxId = 0;
  FileListKind listKind = FileListKind::Details;

  FileEntryCallback entryCallback;
  bool switchCursor = false;  // the busy cursor while the browser works
  BrowserHook hook;
  // In: a start file or folder (or empty: the current folder). Out: the result.
  std::string path;
  bool directoriesOnly = false;
  QWidget* owner = nullptr;
  const app::DialogTemplate* dialogTemplate = nullptr;

  // Made while the dialog is shown.
  std::unique_ptr<DirectoryTree> tree;
  std::unique_ptr<DriveList> driveList;
  std::unique_ptr<FileList> fileList;
  bool labelEditing = false;
  std::string currentDirectory;  // ends with '\'; empty until known
  bool closeRequested = false;
  int closeResult = 0;
};

// Shows the browser modally over the owner. The result is the id of the accept or cancel button
// that closed it, or the close result its hook asked for.
int ShowFileBrowser(FileBrowserConfig& config);

// The browser's dialog as ShowFileBrowser shows it, built and set up but not shown, for a caller
// that shows it itself (the pictures of the windows). `config` must outlive it.
std::unique_ptr<QDialog> MakeFileBrowser(FileBrowserConfig& config);

// The browser's own entry callback for listings: keeps the windows painted, passes files through
// the config's entry callback and adds their rows. -1 when the program is asked to quit.
int AddEntryToList(FileBrowserConfig& config, const FileEntryRecord& record);

}  // namespace zel::browser
