// The two browser dialogs as the program's windows open them. They are made in browser/, which,
// like app/, stands on this floor only: the windows that open them see these declarations, and
// a program that opens them links the browser library, which defines them.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "imageproc/display_bitmap.h"

namespace zel::gui {

// What the open-album dialog keeps between openings, for as long as the program runs.
struct OpenAlbumState {
  std::string path;                // the last result: each opening starts in its folder
  bool showPreview = true;         // the 画像を表示 box
  std::optional<QPoint> position;  // where the dialog appears, fixed at its first opening
  DisplayBitmap preview;           // the cover shown, while the dialog is open
};

// Shows the open-album dialog over `owner`. True when the user chose 開く; state.path then holds
// the chosen album's full path. After 閉じる it holds the last folder and selection.
bool ShowOpenAlbumDialog(QWidget* owner, OpenAlbumState& state);

// Shows the directory picker over `owner`, starting in `startDirectory` (or the current folder
// when it is empty). The chosen folder, ending with '\', or nullopt after ｷｬﾝｾﾙ. When the start
// folder does not exist and nothing is selected, the choice is a single '\'.
std::optional<std::string> ShowDirectoryPicker(QWidget* owner, std::string_view startDirectory);

// The same dialogs made and set up, but not shown: for the pictures of the windows. `state` must
// outlive the dialog.
std::unique_ptr<QDialog> MakeOpenAlbumDialog(QWidget* owner, OpenAlbumState& state);
std::unique_ptr<QDialog> MakeDirectoryPicker(QWidget* owner, std::string_view startDirectory);

}  // namespace zel::gui
