/*
 * Builds the open-album dialog on the file browser: only album files are listed, each with its
 * title in a second column, and the cover of the focused album is drawn in a 90-pixel box. The
 * shared OpenAlbumState carries the folder, the preview switch, the dialog's position and the
 * preview bitmap. A focus change frees the old bitmap, reads the album's cover and loads a new
 * one, and PaintSurface draws it where PlaceCoverPreview puts it. ShowOpenAlbumDialog runs the
 * dialog modally and writes the folder it ended in back to the state.
 */
#include "browser/open_album_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>

#include "album/album_path.h"
#include "album/title_reader.h"
#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"
#include "platform/host.h"
#include "platform/program_path.h"

namespace zel::browser {
namespace {

namespace ids = gui::browser_dialog;

constexpr BrowserControls kOpenAlbumControls = {
    .tree = ids::kTree,
    .driveList = ids::kDriveList,
    .fileList = ids::kFileList,
    .desktopButton = ids::kDesktopButton,
    .parentButton = ids::kParentButton,
    .rereadButton = ids::kRereadButton,
    .pathDisplay = ids::kPathDisplay,
    .acceptButton = ids::kOpenButton,
    .cancelButton = ids::kCloseButton,
};

constexpr BrowserOptions kOpenAlbumOptions = {
    .listKind = FileListKind::NamesOnly,
    .switchCursor = true,
};

constexpr int kPreviewSide = 90;
// The preview box's corner in dialog units.
constexpr int kPreviewX = 60;
constexpr int kPreviewY = 160;

QPoint PreviewCorner(const QDialog& dialog) {
  return gui::MapDialogPoint(dialog, kPreviewX, kPreviewY);
}

}  // namespace

OpenAlbumDialog::OpenAlbumDialog(QWidget* owner, gui::OpenAlbumState& state)
    : BrowserDialog(owner, gui::kOpenAlbumDialogTemplate, kOpenAlbumControls, kOpenAlbumOptions,
                    state.path),
      state_(state) {
  // Without a report control the title column is not set up.
  if (QTreeWidget* report = Files() ? Files()->Report() : nullptr) {
    report->setColumnCount(2);
    report->headerItem()->setText(1, QString::fromUtf8(" Zelタイトル "));
    report->setColumnWidth(0, 150);
    report->setColumnWidth(1, 200);
  }
  if (auto* box = gui::Control<QCheckBox>(*this, ids::kPreviewBox)) {
    box->setChecked(state_.showPreview);
  }
  if (!state_.position) {
    // Only at the first opening: 100 right and 70 down from the owner's corner, or from (0, 0)
    // without an owner.
    const QPoint corner = owner ? owner->frameGeometry().topLeft() : QPoint();
    state_.position = corner + QPoint(100, 70);
  }
  move(*state_.position);
  Start();
}

// The preview bitmap lives in the shared state, so it is freed here rather than left there when
// the dialog goes.
OpenAlbumDialog::~OpenAlbumDialog() { DeletePreviewBitmap(state_.preview); }

int OpenAlbumDialog::AcceptResult() { return ids::kOpenButton; }

bool OpenAlbumDialog::HandleCommand(int id) {
  if (id == ids::kOpenButton || id == ids::kCloseButton) {
    DeletePreviewBitmap(state_.preview);
  } else if (id == ids::kPreviewBox) {
    if (auto* box = gui::Control<QCheckBox>(*this, ids::kPreviewBox)) {
      state_.showPreview = box->isChecked();
    }
  }
  return false;
}

void OpenAlbumDialog::FileFocusChanged() { ShowFocusedCover(); }

// The cover of the album that has the focus, when the preview is on. The list keeps the keyboard
// meanwhile: the next arrow key moves on from the album just shown.
void OpenAlbumDialog::ShowFocusedCover() {
  if (!Files() || !Tree()) return;
  // Freed first, so that with the preview off or an unreadable album the box repaints empty.
  DeletePreviewBitmap(state_.preview);
  if (state_.showPreview) {
    const std::string album = Tree()->SelectedPath() + Files()->FocusedText();
    std::string cover;
    std::int32_t transformCode = 0;
    if (ReadZelTitle(album, &cover, nullptr, 0, &transformCode) == AlbumResult::kDone) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      state_.preview = LoadPreviewBitmap(cover, nullptr, 0, 300, transformCode);
      QApplication::restoreOverrideCursor();
    }
  }
  const QPoint corner = PreviewCorner(*this);
  // From 2 before the corner to 94 past it: a little more than the 90-pixel box.
  update(QRect(corner - QPoint(2, 2), corner + QPoint(94, 94)));
}

void OpenAlbumDialog::PaintSurface(QPainter& painter) {
  const DisplayBitmap& bitmap = state_.preview;
  if (bitmap.IsNull()) return;
  // The image reads the bitmap's bits in place, three bytes per pixel in B, G, R order, with the
  // bitmap's own row stride.
  const QImage image(bitmap.Bits(), bitmap.Width(), bitmap.Height(),
                     static_cast<qsizetype>(bitmap.BytesPerLine()), QImage::Format_BGR888);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(
      PlaceCoverPreview(bitmap.Width(), bitmap.Height()).translated(PreviewCorner(*this)), image);
}

bool OpenAlbumDialog::TakesEntry(const FileEntryRecord& record) {
  if (!IsAlbumPath(record.found.name) || !Files()) return false;
  const int row = Files()->AppendRow(record.RelativeName());
  std::string title;
  // An album whose title cannot be read is listed without one.
  if (ReadZelTitle(record.path, nullptr, &title, platform::kMaxPath) != AlbumResult::kDone) {
    title.clear();
  }
  Files()->SetCellText(row, 1, title);
  return false;
}

QRect PlaceCoverPreview(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // 180 x 90 gives (0, 0, 90, 45); 60 x 120 gives a drawn width of 45 at x 22; 100 x 100 gives (0,
  // 0, 90, 90).
  if (width > height) return QRect(0, 0, kPreviewSide, height * kPreviewSide / width);
  const int drawnWidth = width * kPreviewSide / height;
  return QRect((kPreviewSide - drawnWidth) / 2, 0, drawnWidth, kPreviewSide);
}

}  // namespace zel::browser

namespace zel::gui {

bool ShowOpenAlbumDialog(QWidget* owner, OpenAlbumState& state) {
  browser::OpenAlbumDialog dialog(owner, state);
  const bool opened = dialog.exec() == browser::OpenAlbumDialog::AcceptResult();
  // The folder is kept whether the dialog ended with an album chosen or not.
  state.path = dialog.Path();
  return opened;
}

std::unique_ptr<QDialog> MakeOpenAlbumDialog(QWidget* owner, OpenAlbumState& state) {
  return std::make_unique<browser::OpenAlbumDialog>(owner, state);
}

}  // namespace zel::gui
