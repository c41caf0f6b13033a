// The open-album dialog: the file browser on dialog 123, listing the Zel albums of a folder with
// their titles and showing the cover of the album that has the focus.
#pragma once

#include <QPoint>
#include <QRect>
#include <optional>
#include <string>

#include "browser/file_browser.h"
#include "imageproc/display_bitmap.h"

namespace zel::browser {

// What the dialog keeps between openings, for as long as the program runs.
struct OpenAlbumState {
  std::string path;                // the last result: each opening starts in its folder
  bool showPreview = true;         // the 画像を表示 box
  std::optional<QPoint> position;  // where the dialog appears, fixed at its first opening
  DisplayBitmap preview;           // the cover shown, while the dialog is open
};

// Shows the dialog over the main dialog. True when the user chose 開く; state.path then holds
// the chosen album's full path. After 閉じる it holds the last folder and selection.
bool ShowOpenAlbumDialog(QWidget* mainDialog, OpenAlbumState& state);

// The dialog's configuration of the browser; ShowOpenAlbumDialog shows it.
FileBrowserConfig OpenAlbumConfig(QWidget* mainDialog, OpenAlbumState& state);

// The entry callback: adds a row for each .zel file (any letter case) with its album title in the
// second column; the browser adds no rows of its own.
int AlbumEntryCallback(FileBrowserConfig& config, const FileEntryRecord& record);

// Where a cover of `width` x `height` is drawn in the 90 x 90 preview box, relative to the box's
// corner: wide pictures at the top, tall ones centred across, square ones filling the box.
QRect PlaceCoverPreview(int width, int height);

}  // namespace zel::browser
