#include "browser/file_browser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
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

#include "app/dialog_builder.h"
#include "app/program_text.h"
#include "browser/listing_pump.h"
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
    editor->setValidator(new app::Cp932Validator(editor));
    return editor;
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    onCommit_(static_cast<QLineEdit*>(editor)->text());
  }

 private:
  std::function<void()> onBegin_;
  std::function<void(const QString&)> onCommit_;
};

class BrowserDialog : public QDialog {
 public:
  BrowserDialog(FileBrowserConfig& config) : QDialog(config.owner), config_(config) {
    app::BuildDialog(*this, *config.dialogTemplate);
    setAcceptDrops(config.dialogTemplate->style & app::kAcceptsFiles);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    Initialise();
  }

  ~BrowserDialog() override {
    Deliver({BrowserMessage::Destroy});
    config_.tree.reset();
    config_.driveList.reset();
    config_.fileList.reset();
  }

  // Esc and the close box; not while the dialog works.
  void reject() override {
    if (busyDepth_ == 0) Command(kCancelCommand);
  }

 protected:
  // The tree was built before the dialog had its size: the selected folder goes to the top once the
  // tree is laid out.
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    if (!config_.tree) return;
    QTimer::singleShot(0, this, [this] {
      if (QTreeWidgetItem* selected = config_.tree->SelectedItem()) {
        config_.tree->Control().scrollToItem(selected, QAbstractItemView::PositionAtTop);
      }
    });
  }

  void paintEvent(QPaintEvent* event) override {
    QDialog::paintEvent(event);
    QPainter painter(this);
    Deliver({BrowserMessage::Paint, 0, &painter});
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }

  void dropEvent(QDropEvent* event) override {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    const auto dropped = platform::ProgramPathOf(urls.front().toLocalFile().toStdString());
    if (!dropped) return;
    const std::uint32_t attributes = platform::GetAttributes(*dropped);
    if (attributes == platform::kInvalidAttributes) return;
    NavigateTo((attributes & platform::kAttrDirectory) ? WithoutFinalSeparator(*dropped) + '\\'
                                                       : platform::DirectoryOfPath(*dropped));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && watched == pathDisplay_) {
      ShowPathTip();
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  // The dialog takes no commands while it works; the busy cursor shows it. Nested scopes share
  // one busy phase, and the focus returns to where it was.
  class BusyScope {
   public:
    explicit BusyScope(BrowserDialog& dialog) : dialog_(dialog) {
      if (dialog_.busyDepth_++ == 0) {
        focus_ = QApplication::focusWidget();
        dialog_.setEnabled(false);
      }
      if (dialog_.config_.switchCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyScope() {
      if (dialog_.config_.switchCursor) QApplication::restoreOverrideCursor();
      if (--dialog_.busyDepth_ == 0) {
        dialog_.setEnabled(true);
        if (focus_) focus_->setFocus();
      }
    }

   private:
    BrowserDialog& dialog_;
    QPointer<QWidget> focus_;
  };

  template <class Widget>
  Widget* ControlOf(int id) const {
    return id == 0 ? nullptr : app::Control<Widget>(*this, id);
  }

  void Initialise() {
    config_.currentDirectory = config_.path.empty() ? platform::CurrentDirectory()
                                                    : platform::DirectoryOfPath(config_.path);
    if (auto* desktop = ControlOf<QAbstractButton>(config_.desktopButtonId)) {
      desktop->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    }
    if (auto* list = ControlOf<QWidget>(config_.fileListId)) {
      config_.fileList = std::make_unique<FileList>(*list, config_.listKind);
      config_.fileList->OnFocusChanged([this] { Deliver({BrowserMessage::FileFocusChanged}); });
    }
    if (auto* tree = ControlOf<QTreeWidget>(config_.treeId)) {
      config_.tree = std::make_unique<DirectoryTree>(*tree);
      WireTree(*tree);
    }
    if (auto* drives = ControlOf<QComboBox>(config_.driveListId)) {
      config_.driveList = std::make_unique<DriveList>(*drives);
      config_.driveList->SelectDriveOf(config_.currentDirectory);
      QObject::connect(drives, &QComboBox::activated, this, [this] { DriveChosen(); });
    }
    pathDisplay_ = ControlOf<QLineEdit>(config_.pathDisplayId);
    config_.labelEditing = false;
    config_.closeRequested = false;
    AddToolTips();
    WireButtons();
    if (config_.hook) config_.hook(*this, {BrowserMessage::Initialise}, config_);
    if (config_.tree) {
      if (config_.driveList) config_.driveList->SelectDriveOf(config_.currentDirectory);
      BusyScope busy(*this);
      config_.tree->BuildTreeForPath(config_.currentDirectory);
    }
  }

  void AddToolTips() {
    const std::pair<int, const char*> tips[] = {
        {config_.desktopButtonId, kDesktopTip}, {config_.newDirectoryButtonId, kNewDirectoryTip},
        {config_.parentButtonId, kParentTip},   {config_.rereadButtonId, kRereadTip},
        {config_.driveListId, kDriveListTip},
    };
    for (const auto& [id, tip] : tips) {
      if (auto* control = ControlOf<QWidget>(id)) control->setToolTip(QString::fromUtf8(tip));
    }
    if (pathDisplay_) pathDisplay_->installEventFilter(this);
  }

  // The path display's tip is its text, centred under it.
  void ShowPathTip() {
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

  void WireButtons() {
    for (const app::ControlTemplate& control : config_.dialogTemplate->controls) {
      if (control.id == app::kNoId) continue;
      if (auto* button = ControlOf<QAbstractButton>(control.id)) {
        const int id = control.id;
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id); });
      }
    }
  }

  void WireTree(QTreeWidget& tree) {
    QObject::connect(&tree, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (config_.tree->SelectedItem()) SelectionChanged();
    });
    auto* delegate = new LabelEditDelegate(
        &tree, [this] { config_.labelEditing = true; },
        [this](const QString& text) { RenameSelected(text); });
    QObject::connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
      TakeSelectedAsCurrent();
      config_.labelEditing = false;
    });
    tree.setItemDelegate(delegate);
    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&tree, &QWidget::customContextMenuRequested, this,
                     [this, &tree](const QPoint& where) { ShowTreeMenu(tree, where); });
  }

  // The folder under the pointer is selected and offers its rename; a drive's root has no name
  // to change.
  void ShowTreeMenu(QTreeWidget& tree, const QPoint& where) {
    QTreeWidgetItem* item = tree.itemAt(where);
    if (!item || busyDepth_ > 0 || config_.labelEditing) return;
    tree.setCurrentItem(item);
    if (config_.tree->SelectedItem() != item) return;
    QMenu menu(this);
    QAction* rename = menu.addAction(QString::fromUtf8(kRenameMenuText));
    rename->setEnabled(item->parent() != nullptr);
    if (menu.exec(tree.viewport()->mapToGlobal(where)) == rename) EditSelectedLabel();
  }

  // Hands an event to the hook, then closes the dialog when the hook asked for it.
  bool Deliver(const BrowserEvent& event) {
    if (event.message != BrowserMessage::Destroy) config_.closeRequested = false;
    if (!config_.hook) return false;
    config_.hook(*this, event, config_);
    if (event.message == BrowserMessage::Destroy || !config_.closeRequested ||
        config_.labelEditing) {
      return false;
    }
    done(config_.closeResult);
    return true;
  }

  void Command(int id) {
    if (Deliver({BrowserMessage::Command, id})) return;
    if (id == 0) return;
    if (id == config_.acceptButtonId) {
      Finish(id, true);
    } else if (id == config_.cancelButtonId) {
      Finish(id, false);
    } else if (id == config_.desktopButtonId) {
      if (auto desktop = platform::DesktopFolder()) NavigateTo(*desktop);
    } else if (id == config_.parentButtonId) {
      QTreeWidgetItem* selected = config_.tree ? config_.tree->SelectedItem() : nullptr;
      if (selected && selected->parent())
        config_.tree->Control().setCurrentItem(selected->parent());
    } else if (id == config_.newDirectoryButtonId) {
      MakeNewDirectory();
    } else if (id == config_.rereadButtonId) {
      if (config_.tree) NavigateTo(config_.tree->SelectedPath());
    } else if (id == config_.renameButtonId) {
      EditSelectedLabel();
    } else if (id == config_.subdirectoriesBoxId) {
      if (config_.fileList && config_.tree) NavigateTo(config_.tree->SelectedPath());
    }
  }

  // Accept and cancel: the selected folder, and the selected file unless folders are picked.
  // Accept waits for a file to be selected; cancel always closes.
  void Finish(int id, bool accept) {
    if (config_.labelEditing) return;
    config_.path = config_.tree ? config_.tree->SelectedPath() : std::string();
    if (config_.fileList && !config_.directoriesOnly) {
      const std::string file = config_.fileList->SelectedText();
      if (file.empty() && accept) return;
      config_.path += file;
    }
    done(id);
  }

  void NavigateTo(const std::string& path) {
    BusyScope busy(*this);
    // A folder that cannot be entered leaves the current one, which is then shown.
    static_cast<void>(platform::SetCurrentDirectory(path));
    config_.currentDirectory = platform::CurrentDirectory();
    platform::EnsureTrailingSeparator(config_.currentDirectory);
    if (pathDisplay_) pathDisplay_->setText(app::FromProgramText(config_.currentDirectory));
    if (config_.driveList) config_.driveList->SelectDriveOf(config_.currentDirectory);
    if (config_.tree) config_.tree->BuildTreeForPath(config_.currentDirectory);
  }

  void SelectionChanged() {
    BusyScope busy(*this);
    QTreeWidgetItem* item = config_.tree->SelectedItem();
    const std::string folder = GetTreeItemPath(item);
    if (config_.fileList) {
      config_.fileList->Clear();
      auto* box = ControlOf<QCheckBox>(config_.subdirectoriesBoxId);
      const int flags = box && box->isChecked() ? kScanDescend : 0;
      ListDirectory(*config_.tree, flags, item, folder, folder,
                    [this](DirectoryTree&, const FileEntryRecord& record) {
                      return AddEntryToList(config_, record);
                    });
    } else {
      ListDirectory(*config_.tree, 0, item, folder, folder, nullptr);
    }
    TakeSelectedAsCurrent();
  }

  void TakeSelectedAsCurrent() {
    if (!config_.tree) return;
    config_.currentDirectory = config_.tree->SelectedPath();
    if (pathDisplay_) pathDisplay_->setText(app::FromProgramText(config_.currentDirectory));
    // The tree shows what exists; a folder gone meanwhile leaves the current one as it was.
    static_cast<void>(
        platform::SetCurrentDirectory(WithoutFinalSeparator(config_.currentDirectory)));
  }

  void DriveChosen() {
    const std::string drive = config_.driveList->SelectedText();
    const bool sameDrive =
        !config_.currentDirectory.empty() && !drive.empty() &&
        QChar(config_.currentDirectory.front()).toUpper() == QChar(drive.front());
    if (sameDrive) return;
    if (auto* box = ControlOf<QCheckBox>(config_.subdirectoriesBoxId)) box->setChecked(false);
    NavigateTo(drive);
  }

  // A new folder "NewDir" in the selected one, made current with its name open for editing. Without
  // a selected folder there is nowhere to make it.
  void MakeNewDirectory() {
    if (!config_.tree || !config_.tree->SelectedItem()) return;
    const std::string folder = config_.tree->SelectedPath() + "NewDir";
    if (!platform::CreateFolder(folder)) return;
    NavigateTo(folder);
    EditSelectedLabel();
  }

  void EditSelectedLabel() {
    if (!config_.tree) return;
    QTreeWidgetItem* item = config_.tree->SelectedItem();
    if (!item) return;
    config_.tree->Control().setFocus();
    config_.tree->Control().editItem(item);
  }

  // The end of a label edit: rename the selected folder. Drive roots, empty names and names that
  // would move the folder are refused; an existing folder is never replaced. The label changes
  // only when the folder did.
  void RenameSelected(const QString& text) {
    QTreeWidgetItem* item = config_.tree->SelectedItem();
    if (!item || text.isEmpty()) return;
    const std::string old =
        config_.tree->SelectedPath().substr(0, config_.tree->SelectedPath().size() - 1);
    if (old.size() == 2) return;
    const std::string name = app::ToProgramText(text);
    if (!IsSingleName(name)) return;
    const std::string renamed = old.substr(0, platform::FindLastSeparator(old) + 1) + name;
    if (platform::RenameEntry(old, renamed)) config_.tree->Rename(item, name);
  }

  FileBrowserConfig& config_;
  QLineEdit* pathDisplay_ = nullptr;
  int busyDepth_ = 0;
};

}  // namespace

int ShowFileBrowser(FileBrowserConfig& config) { return MakeFileBrowser(config)->exec(); }

std::unique_ptr<QDialog> MakeFileBrowser(FileBrowserConfig& config) {
  return std::make_unique<BrowserDialog>(config);
}

int AddEntryToList(FileBrowserConfig& config, const FileEntryRecord& record) {
  if (PumpDuringListing()) return -1;
  if (record.attributes == platform::kInvalidAttributes ||
      (record.attributes & platform::kAttrDirectory)) {
    return 0;
  }
  if (config.entryCallback && config.entryCallback(config, record) != 1) return 0;
  if (!config.fileList) return 0;
  if (config.fileList->Kind() == FileListKind::Lines) {
    config.fileList->AppendRow(record.RelativeName());
  } else {
    config.fileList->AddFileRow(record.RelativeName(), record.found.size,
                                record.found.times.creation);
  }
  return 1;
}

}  // namespace zel::browser
