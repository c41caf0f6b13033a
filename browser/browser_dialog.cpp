#include "browser/browser_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

#include "gui/dialog_builder.h"
#include "gui/dropped_file.h"
#include "gui/program_text.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "platform/program_path.h"

namespace zel::browser {
namespace {

// Windows' id for the cancel command, which Esc and the close box send.
constexpr int kCancelCommand = 2;

const char* const kDesktopTip = "ﾃﾞｨﾚｸﾄﾘをﾃﾞｨｽｸﾄｯﾌﾟへ移動します";
const char* const kNewDirectoryTip = "新規ﾃﾞｨﾚｸﾄﾘを作成します";
const char* const kParentTip = "親ディレクトリを選択します";
const char* const kRereadTip = "最新の内容に更新します";
const char* const kDriveListTip = "ドライブを選択します";
const char* const kRenameMenuText = "名前の変更(&M)";

// A folder path as the current directory takes it: without its final '\', except for a root.
std::string WithoutFinalSeparator(std::string path) {
  if (path.size() > 3 && platform::EndsWithSeparator(path)) path.pop_back();
  return path;
}

// Folder names typed by the user name one folder: a separator would move it elsewhere.
bool IsSingleName(std::string_view name) {
  return platform::FindSeparator(name) == std::string_view::npos &&
         name.find('/') == std::string_view::npos;
}

// Edits tree labels: the new text goes to the rename handler instead of the item, which changes
// only when the folder was renamed.
class LabelEditDelegate : public QStyledItemDelegate {
 public:
  LabelEditDelegate(QObject* parent, std::function<void()> onBegin,
                    std::function<void(const QString&)> onCommit)
      : QStyledItemDelegate(parent), onBegin_(std::move(onBegin)), onCommit_(std::move(onCommit)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    onBegin_();
    auto* editor = new QLineEdit(parent);
    editor->setValidator(new gui::Cp932Validator(editor));
    return editor;
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    onCommit_(static_cast<QLineEdit*>(editor)->text());
  }

 private:
  std::function<void()> onBegin_;
  std::function<void(const QString&)> onCommit_;
};

}  // namespace

// The dialog takes no commands while it works; the busy cursor shows it. Nested scopes share
// one busy phase, and the focus returns to where it was.
class BrowserDialog::BusyScope {
 public:
  explicit BusyScope(BrowserDialog& dialog) : dialog_(dialog) {
    if (dialog_.busyDepth_++ == 0) {
      focus_ = QApplication::focusWidget();
      dialog_.setEnabled(false);
    }
    if (dialog_.options_.switchCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  ~BusyScope() {
    if (dialog_.options_.switchCursor) QApplication::restoreOverrideCursor();
    if (--dialog_.busyDepth_ == 0) {
      dialog_.setEnabled(true);
      if (focus_) focus_->setFocus();
    }
  }

 private:
  BrowserDialog& dialog_;
  QPointer<QWidget> focus_;
};

// The listing under way: the files found and not yet shown, and (when sub-folders are listed
// too) the folders not yet read, the next one last, so that every folder's files follow its
// parent's as they would in a walk down the tree.
struct BrowserDialog::FileListing {
  std::string root;
  bool descend = false;
  std::vector<FileEntryRecord> files;
  std::size_t nextFile = 0;
  std::vector<std::pair<QTreeWidgetItem*, std::string>> folders;
  BusyScope busy;
};

BrowserDialog::BrowserDialog(QWidget* owner, const gui::DialogTemplate& dialogTemplate,
                             const BrowserControls& controls, const BrowserOptions& options,
                             std::string startPath)
    : QDialog(owner),
      template_(dialogTemplate),
      controls_(controls),
      options_(options),
      path_(std::move(startPath)) {
  gui::BuildDialog(*this, template_);
  setAcceptDrops(template_.style & gui::kAcceptsFiles);
  setAttribute(Qt::WA_AlwaysShowToolTips);
  currentDirectory_ =
      path_.empty() ? platform::CurrentDirectory() : platform::DirectoryOfPath(path_);
  if (auto* desktop = ControlOf<QAbstractButton>(controls_.desktopButton)) {
    desktop->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
  }
  if (auto* list = ControlOf<QWidget>(controls_.fileList)) {
    fileList_ = std::make_unique<FileList>(*list, options_.listKind);
    fileList_->OnFocusChanged([this] { FileFocusChanged(); });
  }
  if (auto* tree = ControlOf<QTreeWidget>(controls_.tree)) {
    tree_ = std::make_unique<DirectoryTree>(*tree);
    WireTree(*tree);
  }
  if (auto* drives = ControlOf<QComboBox>(controls_.driveList)) {
    driveList_ = std::make_unique<DriveList>(*drives);
    driveList_->SelectDriveOf(currentDirectory_);
    QObject::connect(drives, &QComboBox::activated, this, [this] { DriveChosen(); });
  }
  pathDisplay_ = ControlOf<QLineEdit>(controls_.pathDisplay);
  AddToolTips();
  WireButtons();
}

BrowserDialog::~BrowserDialog() = default;

void BrowserDialog::Start() {
  if (!tree_) return;
  if (driveList_) driveList_->SelectDriveOf(currentDirectory_);
  BusyScope busy(*this);
  tree_->BuildTreeForPath(currentDirectory_);
}

void BrowserDialog::reject() {
  // A listing under way gives way: the close box and a quit end it with the dialog.
  listing_.reset();
  if (busyDepth_ == 0) Command(kCancelCommand);
}

void BrowserDialog::done(int result) {
  listing_.reset();
  QDialog::done(result);
}

bool BrowserDialog::HandleCommand(int) { return false; }
void BrowserDialog::FileFocusChanged() {}
void BrowserDialog::PaintSurface(QPainter&) {}
bool BrowserDialog::TakesEntry(const FileEntryRecord&) { return true; }

bool BrowserDialog::CloseWith(int result) {
  if (labelEditing_) return false;
  done(result);
  return true;
}

template <class Widget>
Widget* BrowserDialog::ControlOf(int id) const {
  return id == 0 ? nullptr : gui::Control<Widget>(*this, id);
}

// The tree was built before the dialog had its size: the selected folder goes to the top once the
// tree is laid out.
void BrowserDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!tree_) return;
  QTimer::singleShot(0, this, [this] {
    if (QTreeWidgetItem* selected = tree_->SelectedItem()) {
      tree_->Control().scrollToItem(selected, QAbstractItemView::PositionAtTop);
    }
  });
}

void BrowserDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  PaintSurface(painter);
}

void BrowserDialog::dragEnterEvent(QDragEnterEvent* event) { gui::AcceptFileDrag(*event); }

void BrowserDialog::dropEvent(QDropEvent* event) {
  const std::optional<QUrl> file = gui::TakeDroppedFile(*event);
  if (!file) return;
  const auto dropped = platform::ProgramPathOf(file->toLocalFile().toStdString());
  if (!dropped) return;
  const std::uint32_t attributes = platform::GetAttributes(*dropped);
  if (attributes == platform::kInvalidAttributes) return;
  NavigateTo((attributes & platform::kAttrDirectory) ? WithoutFinalSeparator(*dropped) + '\\'
                                                     : platform::DirectoryOfPath(*dropped));
}

bool BrowserDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && watched == pathDisplay_) {
    ShowPathTip();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void BrowserDialog::AddToolTips() {
  const std::pair<int, const char*> tips[] = {
      {controls_.desktopButton, kDesktopTip}, {controls_.newDirectoryButton, kNewDirectoryTip},
      {controls_.parentButton, kParentTip},   {controls_.rereadButton, kRereadTip},
      {controls_.driveList, kDriveListTip},
  };
  for (const auto& [id, tip] : tips) {
    if (auto* control = ControlOf<QWidget>(id)) control->setToolTip(QString::fromUtf8(tip));
  }
  if (pathDisplay_) pathDisplay_->installEventFilter(this);
}

// The path display's tip is its text, centred under it.
void BrowserDialog::ShowPathTip() {
  const QString text = pathDisplay_->text();
  if (text.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  const int width = QFontMetrics(QToolTip::font()).horizontalAdvance(text) + 8;
  const QPoint below = pathDisplay_->mapToGlobal(
      QPoint((pathDisplay_->width() - width) / 2, pathDisplay_->height()));
  QToolTip::showText(below, text, pathDisplay_);
}

void BrowserDialog::WireButtons() {
  for (const gui::ControlTemplate& control : template_.controls) {
    if (control.id == gui::kNoId) continue;
    if (auto* button = ControlOf<QAbstractButton>(control.id)) {
      const int id = control.id;
      QObject::connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id); });
    }
  }
}

void BrowserDialog::WireTree(QTreeWidget& tree) {
  QObject::connect(&tree, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (tree_->SelectedItem()) SelectionChanged();
  });
  auto* delegate = new LabelEditDelegate(
      &tree, [this] { labelEditing_ = true; },
      [this](const QString& text) { RenameSelected(text); });
  QObject::connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
    TakeSelectedAsCurrent();
    labelEditing_ = false;
  });
  tree.setItemDelegate(delegate);
  tree.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&tree, &QWidget::customContextMenuRequested, this,
                   [this, &tree](const QPoint& where) { ShowTreeMenu(tree, where); });
}

// The folder under the pointer is selected and offers its rename; a drive's root has no name
// to change.
void BrowserDialog::ShowTreeMenu(QTreeWidget& tree, const QPoint& where) {
  QTreeWidgetItem* item = tree.itemAt(where);
  if (!item || busyDepth_ > 0 || labelEditing_) return;
  tree.setCurrentItem(item);
  if (tree_->SelectedItem() != item) return;
  QMenu menu(this);
  QAction* rename = menu.addAction(QString::fromUtf8(kRenameMenuText));
  rename->setEnabled(item->parent() != nullptr);
  if (menu.exec(tree.viewport()->mapToGlobal(where)) == rename) EditSelectedLabel();
}

void BrowserDialog::Command(int id) {
  if (HandleCommand(id)) return;
  if (id == 0) return;
  if (id == controls_.acceptButton) {
    Finish(id, true);
  } else if (id == controls_.cancelButton) {
    Finish(id, false);
  } else if (id == controls_.desktopButton) {
    if (auto desktop = platform::DesktopFolder()) NavigateTo(*desktop);
  } else if (id == controls_.parentButton) {
    QTreeWidgetItem* selected = tree_ ? tree_->SelectedItem() : nullptr;
    if (selected && selected->parent()) tree_->Control().setCurrentItem(selected->parent());
  } else if (id == controls_.newDirectoryButton) {
    MakeNewDirectory();
  } else if (id == controls_.rereadButton) {
    if (tree_) NavigateTo(tree_->SelectedPath());
  } else if (id == controls_.renameButton) {
    EditSelectedLabel();
  } else if (id == controls_.subdirectoriesBox) {
    if (fileList_ && tree_) NavigateTo(tree_->SelectedPath());
  }
}

// Accept and cancel: the selected folder, and the selected file unless folders are picked.
// Accept waits for a file to be selected; cancel always closes.
void BrowserDialog::Finish(int id, bool accept) {
  if (labelEditing_) return;
  path_ = tree_ ? tree_->SelectedPath() : std::string();
  if (fileList_ && !options_.directoriesOnly) {
    const std::string file = fileList_->SelectedText();
    if (file.empty() && accept) return;
    path_ += file;
  }
  done(id);
}

void BrowserDialog::NavigateTo(const std::string& path) {
  BusyScope busy(*this);
  // A folder that cannot be entered leaves the current one, which is then shown.
  static_cast<void>(platform::SetCurrentDirectory(path));
  currentDirectory_ = platform::CurrentDirectory();
  platform::EnsureTrailingSeparator(currentDirectory_);
  if (pathDisplay_) pathDisplay_->setText(gui::FromProgramText(currentDirectory_));
  if (driveList_) driveList_->SelectDriveOf(currentDirectory_);
  if (tree_) tree_->BuildTreeForPath(currentDirectory_);
}

void BrowserDialog::SelectionChanged() {
  QTreeWidgetItem* item = tree_->SelectedItem();
  const std::string folder = GetTreeItemPath(item);
  if (fileList_) {
    fileList_->Clear();
    auto* box = ControlOf<QCheckBox>(controls_.subdirectoriesBox);
    // Taken before a listing still under way ends, so that the dialog stays busy between them.
    auto listing = std::unique_ptr<FileListing>(
        new FileListing{folder, box && box->isChecked(), {}, 0, {{item, folder}}, BusyScope(*this)});
    listing_ = std::move(listing);
    ++listings_;
    ListNextSlice();
  } else {
    BusyScope busy(*this);
    ListDirectory(*tree_, 0, item, folder, folder, nullptr);
  }
  TakeSelectedAsCurrent();
}

void BrowserDialog::ListNextSlice() {
  // Long enough to list a usual folder at once, short enough for the window to stay smooth.
  constexpr qint64 kSliceMs = 30;
  QElapsedTimer slice;
  slice.start();
  FileListing& listing = *listing_;
  while (!slice.hasExpired(kSliceMs)) {
    if (listing.nextFile < listing.files.size()) {
      AddEntryToList(listing.files[listing.nextFile++]);
      continue;
    }
    if (listing.folders.empty()) break;
    listing.files.clear();
    listing.nextFile = 0;
    const auto [item, folder] = std::move(listing.folders.back());
    listing.folders.pop_back();
    const std::size_t firstSubfolder = listing.folders.size();
    ListDirectory(*tree_, 0, item, folder, listing.root,
                  [&listing](DirectoryTree&, const FileEntryRecord& record) {
                    const bool isFolder = record.attributes != platform::kInvalidAttributes &&
                                          (record.attributes & platform::kAttrDirectory);
                    if (!isFolder) {
                      listing.files.push_back(record);
                    } else if (listing.descend) {
                      if (QTreeWidgetItem* child =
                              DirectoryTree::FindChild(record.parentItem, record.found.name)) {
                        listing.folders.emplace_back(child, record.path + '\\');
                      }
                    }
                    return 0;
                  });
    std::reverse(listing.folders.begin() + static_cast<std::ptrdiff_t>(firstSubfolder),
                 listing.folders.end());
  }
  if (listing.nextFile == listing.files.size() && listing.folders.empty()) {
    listing_.reset();
    return;
  }
  QTimer::singleShot(0, this, [this, started = listings_] {
    if (listing_ && listings_ == started) ListNextSlice();
  });
}

void BrowserDialog::TakeSelectedAsCurrent() {
  if (!tree_) return;
  currentDirectory_ = tree_->SelectedPath();
  if (pathDisplay_) pathDisplay_->setText(gui::FromProgramText(currentDirectory_));
  // The tree shows what exists; a folder gone meanwhile leaves the current one as it was.
  static_cast<void>(platform::SetCurrentDirectory(WithoutFinalSeparator(currentDirectory_)));
}

void BrowserDialog::DriveChosen() {
  const std::string drive = driveList_->SelectedText();
  const bool sameDrive = !currentDirectory_.empty() && !drive.empty() &&
                         QChar(currentDirectory_.front()).toUpper() == QChar(drive.front());
  if (sameDrive) return;
  if (auto* box = ControlOf<QCheckBox>(controls_.subdirectoriesBox)) box->setChecked(false);
  NavigateTo(drive);
}

// A new folder "NewDir" in the selected one, made current with its name open for editing. Without
// a selected folder there is nowhere to make it.
void BrowserDialog::MakeNewDirectory() {
  if (!tree_ || !tree_->SelectedItem()) return;
  const std::string folder = tree_->SelectedPath() + "NewDir";
  if (!platform::CreateFolder(folder)) return;
  NavigateTo(folder);
  EditSelectedLabel();
}

void BrowserDialog::EditSelectedLabel() {
  if (!tree_) return;
  QTreeWidgetItem* item = tree_->SelectedItem();
  if (!item) return;
  tree_->Control().setFocus();
  tree_->Control().editItem(item);
}

// The end of a label edit: rename the selected folder. Drive roots, empty names and names that
// would move the folder are refused; an existing folder is never replaced. The label changes
// only when the folder did.
void BrowserDialog::RenameSelected(const QString& text) {
  QTreeWidgetItem* item = tree_->SelectedItem();
  if (!item || text.isEmpty()) return;
  const std::string old = tree_->SelectedPath().substr(0, tree_->SelectedPath().size() - 1);
  if (old.size() == 2) return;
  const std::string name = gui::ToProgramText(text);
  if (!IsSingleName(name)) return;
  const std::string renamed = old.substr(0, platform::FindLastSeparator(old) + 1) + name;
  if (platform::RenameEntry(old, renamed)) tree_->Rename(item, name);
}

void BrowserDialog::AddEntryToList(const FileEntryRecord& record) {
  if (record.attributes == platform::kInvalidAttributes || !TakesEntry(record) || !fileList_) {
    return;
  }
  if (fileList_->Kind() == FileListKind::Lines) {
    fileList_->AppendRow(record.RelativeName());
  } else {
    fileList_->AddFileRow(record.RelativeName(), record.found.size, record.found.times.creation);
  }
}

}  // namespace zel::browser
