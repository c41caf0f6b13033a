// The open-album dialog: the file browser on dialog 123, listing the Zel albums of a folder with
// their titles and showing the cover of the album that has the focus.
#pragma once

#include <QRect>

#include "browser/browser_dialog.h"
#include "gui/browser_dialogs.h"

namespace zel::browser {

class OpenAlbumDialog : public BrowserDialog {
 public:
  // Starts in the folder of the last result, where the dialog last stood (or beside `owner` at
  // the first opening). `state` must outlive the dialog.
  OpenAlbumDialog(QWidget* owner, gui::OpenAlbumState& state);
  ~OpenAlbumDialog() override;

  // The id of 開く, with which the dialog closes when an album was chosen.
  static int AcceptResult();

 protected:
  bool HandleCommand(int id) override;
  void FileFocusChanged() override;
  void PaintSurface(QPainter& painter) override;
  // Adds a row of its own for each .zel file (any letter case), with its album title in the
  // second column; the browser adds none.
  bool TakesEntry(const FileEntryRecord& record) override;

 private:
  void ShowFocusedCover();

  gui::OpenAlbumState& state_;
};

// Where a cover of `width` x `height` is drawn in the 90 x 90 preview box, relative to the box's
// corner: wide pictures at the top, tall ones centred across, square ones filling the box.
QRect PlaceCoverPreview(int width, int height);

}  // namespace zel::browser
