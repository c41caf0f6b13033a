// The file browser: a dialog template whose drive list, directory tree, file list, path display
// and tool buttons work together. The open-album dialog and the directory picker derive from it;
// what differs between them is which controls they name and which hooks they override.
//
// The result is in Path() once the dialog closed by its accept or cancel button: the selected
// folder (ending with '\'), followed by the selected file's name unless only folders are picked.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "browser/directory_scan.h"
#include "browser/directory_tree.h"
#include "browser/drive_list.h"
#include "browser/file_list.h"
#include "gui/dialog_template.h"

class QLineEdit;
class QPainter;

namespace zel::browser {

// The template's controls that the browser wires together; 0 where the template has none.
struct BrowserControls {
  int tree = 0;
  int driveList = 0;
  int fileList = 0;
  int desktopButton = 0;
  int newDirectoryButton = 0;
  int parentButton = 0;
  int rereadButton = 0;
  int renameButton = 0;
  int pathDisplay = 0;
  int acceptButton = 0;
  int cancelButton = 0;
  int subdirectoriesBox = 0;
};

struct BrowserOptions {
  FileListKind listKind = FileListKind::Details;
  bool switchCursor = false;     // the busy cursor while the browser works
  bool directoriesOnly = false;  // a folder is chosen, never a file
};

class BrowserDialog : public QDialog {
 public:
  // Builds the template's controls and starts in the folder of `startPath` (a file or a folder;
  // empty: the current folder). The tree is built by Start().
  BrowserDialog(QWidget* owner, const gui::DialogTemplate& dialogTemplate,
                const BrowserControls& controls, const BrowserOptions& options,
                std::string startPath);
  ~BrowserDialog() override;

  const std::string& Path() const { return path_; }
  const std::string& CurrentDirectory() const { return currentDirectory_; }
  DirectoryTree* Tree() const { return tree_.get(); }
  FileList* Files() const { return fileList_.get(); }
  // True while a folder name is being edited in the tree.
  bool LabelEditing() const { return labelEditing_; }
  // True while the file list is being filled; the dialog takes no commands meanwhile.
  bool Listing() const { return listing_ != nullptr; }

  // Esc and the close box; not while the dialog works, except on a listing, which ends.
  void reject() override;
  void done(int result) override;

 protected:
  // Builds the tree for the start folder and lists it. A derived dialog calls it last in its
  // constructor, so that its hooks answer from the first listing on.
  void Start();

  // The hooks, each called before the browser does its own part.
  // A button or check box of the template was pressed. True when the dialog has handled it (it
  // may have closed itself with CloseWith): the browser then does nothing more.
  virtual bool HandleCommand(int id);
  // Another row of the file list has the focus.
  virtual void FileFocusChanged();
  // The dialog paints its own surface.
  virtual void PaintSurface(QPainter& painter);
  // Whether the browser adds its row for a file found; a dialog may add rows of its own instead.
  virtual bool TakesEntry(const FileEntryRecord& record);

  // Closes the dialog with `result`, unless a folder name is being edited. True when it closed.
  bool CloseWith(int result);

  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class BusyScope;
  struct FileListing;

  template <class Widget>
  Widget* ControlOf(int id) const;

  void AddToolTips();
  void ShowPathTip();
  void WireButtons();
  void WireTree(QTreeWidget& tree);
  void ShowTreeMenu(QTreeWidget& tree, const QPoint& where);
  void Command(int id);
  void Finish(int id, bool accept);
  void NavigateTo(const std::string& path);
  void SelectionChanged();
  void TakeSelectedAsCurrent();
  void DriveChosen();
  void MakeNewDirectory();
  void EditSelectedLabel();
  void RenameSelected(const QString& text);
  // Fills the file list for a while, then leaves the rest to the event loop, so that the windows
  // paint and a quit is handled during a long listing.
  void ListNextSlice();
  // For each file a listing finds: asks TakesEntry and adds the row.
  void AddEntryToList(const FileEntryRecord& record);

  const gui::DialogTemplate& template_;
  const BrowserControls controls_;
  const BrowserOptions options_;
  std::string path_;
  std::string currentDirectory_;  // ends with '\'; empty until known
  std::unique_ptr<DirectoryTree> tree_;
  std::unique_ptr<DriveList> driveList_;
  std::unique_ptr<FileList> fileList_;
  QLineEdit* pathDisplay_ = nullptr;
  bool labelEditing_ = false;
  int busyDepth_ = 0;
  std::unique_ptr<FileListing> listing_;  // while the file list is being filled
  std::uint64_t listings_ = 0;            // listings started, to tell a stale slice
};

}  // namespace zel::browser
