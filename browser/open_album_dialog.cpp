#include "browser/open_album_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>

#include "album/title_reader.h"
#include "app/dialog_builder.h"
#include "platform/host.h"
#include "platform/program_path.h"
#include "resources/dialogs/dialog_templates.h"

namespace zel::browser {
namespace {

constexpr int kTreeId = 1053;
constexpr int kDriveListId = 1046;
constexpr int kFileListId = 1051;
constexpr int kDesktopButtonId = 1050;
constexpr int kParentButtonId = 1052;
constexpr int kRereadButtonId = 1057;
constexpr int kPathDisplayId = 1047;
constexpr int kOpenButtonId = 1078;
constexpr int kCloseButtonId = 2;
constexpr int kPreviewBoxId = 1002;

constexpr int kPreviewSide = 90;
// The preview box's corner in dialog units.
constexpr int kPreviewX = 60;
constexpr int kPreviewY = 160;

QPoint PreviewCorner(const QDialog& dialog) {
  return app::MapDialogPoint(dialog, kPreviewX, kPreviewY);
}

void Initialise(QDialog& dialog, FileBrowserConfig& config, QWidget* mainDialog,
                OpenAlbumState& state) {
  if (QTreeWidget* report = config.fileList ? config.fileList->Report() : nullptr) {
    report->setColumnCount(2);
    report->headerItem()->setText(1, QString::fromUtf8(" Zelタイトル "));
    report->setColumnWidth(0, 150);
    report->setColumnWidth(1, 200);
  }
  if (auto* box = app::Control<QCheckBox>(dialog, kPreviewBoxId)) {
    box->setChecked(state.showPreview);
  }
  if (!state.position) {
    const QPoint corner = mainDialog ? mainDialog->frameGeometry().topLeft() : QPoint();
    state.position = corner + QPoint(100, 70);
  }
  dialog.move(*state.position);
}

// The cover of the album that has the focus, when the preview is on. The list keeps the keyboard
// meanwhile: the next arrow key moves on from the album just shown.
void ShowFocusedCover(QDialog& dialog, FileBrowserConfig& config, OpenAlbumState& state) {
  if (!config.fileList || !config.tree) return;
  DeletePreviewBitmap(state.preview);
  if (state.showPreview) {
    const std::string album = config.tree->SelectedPath() + config.fileList->FocusedText();
    std::string cover;
    std::int32_t transformCode = 0;
    if (ReadZelTitle(album, &cover, nullptr, 0, &transformCode) == AlbumResult::kDone) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      state.preview = LoadPreviewBitmap(cover, nullptr, 0, 300, transformCode);
      QApplication::restoreOverrideCursor();
    }
  }
  const QPoint corner = PreviewCorner(dialog);
  dialog.update(QRect(corner - QPoint(2, 2), corner + QPoint(94, 94)));
}

void PaintCover(QDialog& dialog, QPainter& painter, const DisplayBitmap& bitmap) {
  if (bitmap.IsNull()) return;
  const QImage image(bitmap.Bits(), bitmap.Width(), bitmap.Height(),
                     static_cast<qsizetype>(bitmap.BytesPerLine()), QImage::Format_BGR888);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(
      PlaceCoverPreview(bitmap.Width(), bitmap.Height()).translated(PreviewCorner(dialog)), image);
}

void OpenAlbumHook(QDialog& dialog, const BrowserEvent& event, FileBrowserConfig& config,
                   QWidget* mainDialog, OpenAlbumState& state) {
  switch (event.message) {
    case BrowserMessage::Initialise:
      Initialise(dialog, config, mainDialog, state);
      break;
    case BrowserMessage::FileFocusChanged:
      ShowFocusedCover(dialog, config, state);
      break;
    case BrowserMessage::Paint:
      PaintCover(dialog, *event.painter, state.preview);
      break;
    case BrowserMessage::Command:
      if (event.controlId == kOpenButtonId || event.controlId == kCloseButtonId) {
        DeletePreviewBitmap(state.preview);
      } else if (event.controlId == kPreviewBoxId) {
        if (auto* box = app::Control<QCheckBox>(dialog, kPreviewBoxId)) {
          state.showPreview = box->isChecked();
        }
      }
      break;
    case BrowserMessage::Destroy:
      break;
  }
}

}  // namespace

QRect PlaceCoverPreview(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  if (width > height) return QRect(0, 0, kPreviewSide, height * kPreviewSide / width);
  const int drawnWidth = width * kPreviewSide / height;
  return QRect((kPreviewSide - drawnWidth) / 2, 0, drawnWidth, kPreviewSide);
}

int AlbumEntryCallback(FileBrowserConfig& config, const FileEntryRecord& record) {
  if (record.attributes == platform::kInvalidAttributes ||
      (record.attributes & platform::kAttrDirectory)) {
    return 0;
  }
  if (!platform::EqualIgnoringAsciiCase(platform::PathExtension(record.found.name), "zel")) {
    return 0;
  }
  if (!config.fileList) return 0;
  const int row = config.fileList->AppendRow(record.RelativeName());
  std::string title;
  // An album whose title cannot be read is listed without one.
  if (ReadZelTitle(record.path, nullptr, &title, platform::kMaxPath) != AlbumResult::kDone) {
    title.clear();
  }
  config.fileList->SetCellText(row, 1, title);
  return 0;
}

FileBrowserConfig OpenAlbumConfig(QWidget* mainDialog, OpenAlbumState& state) {
  FileBrowserConfig config;
  config.treeId = kTreeId;
  config.driveListId = kDriveListId;
  config.fileListId = kFileListId;
  config.desktopButtonId = kDesktopButtonId;
  config.parentButtonId = kParentButtonId;
  config.rereadButtonId = kRereadButtonId;
  config.pathDisplayId = kPathDisplayId;
  config.acceptButtonId = kOpenButtonId;
  config.cancelButtonId = kCloseButtonId;
  config.listKind = FileListKind::NamesOnly;
  config.entryCallback = AlbumEntryCallback;
  config.switchCursor = true;
  config.hook = [mainDialog, &state](QDialog& dialog, const BrowserEvent& event,
                                     FileBrowserConfig& shown) {
    OpenAlbumHook(dialog, event, shown, mainDialog, state);
  };
  config.path = state.path;
  config.owner = mainDialog;
  config.dialogTemplate = &app::kOpenAlbumDialogTemplate;
  return config;
}

bool ShowOpenAlbumDialog(QWidget* mainDialog, OpenAlbumState& state) {
  FileBrowserConfig config = OpenAlbumConfig(mainDialog, state);
  const int result = ShowFileBrowser(config);
  state.path = config.path;
  return result == kOpenButtonId;
}

}  // namespace zel::browser
