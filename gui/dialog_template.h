// Dialog templates: each dialog of the program is a table of controls placed in dialog units, as
// a Windows resource script lays them out. The tables live in gui/templates/; the builder
// (dialog_builder.h) turns one into a Qt dialog. This header needs no Qt.
#pragma once

#include <span>

namespace zel::gui {

enum class ControlKind {
  kGroupBox,
  kStaticText,
  kEdit,
  kPushButton,
  kIconButton,  // a push button that shows an icon instead of text
  kCheckBox,
  kDropDownList,
  kReportList,  // a list view in report mode: rows with columns
  kTreeView,
  kTrackBar,  // horizontal, tick marks on top
  kProgressBar,
  kIcon,  // the program icon
};

// Control flags; a control combines them with |.
inline constexpr unsigned kDisabled = 1u << 0;
inline constexpr unsigned kReadOnly = 1u << 1;
inline constexpr unsigned kDigitsOnly = 1u << 2;
inline constexpr unsigned kDefaultButton = 1u << 3;
inline constexpr unsigned kNoBorder = 1u << 4;
inline constexpr unsigned kSingleSelection = 1u << 5;

// Dialog styles.
inline constexpr unsigned kMinimizeBox = 1u << 0;
inline constexpr unsigned kAcceptsFiles = 1u << 1;
inline constexpr unsigned kCentredOnPointer = 1u << 2;  // placed centred on the mouse pointer
inline constexpr unsigned kCentredOnScreen = 1u << 3;

// Controls that have no id of their own (labels, frames, decoration).
inline constexpr int kNoId = -1;
// Windows' ids of the standard buttons, which several dialogs use.
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;  // UTF-8
  unsigned flags;
  int x, y, width, height;  // dialog units; a drop-down list's height includes its open list
};

struct DialogTemplate {
  int id;
  const char* caption;   // UTF-8
  const char* fontName;  // UTF-8
  int fontPointSize;
  unsigned style;
  int width, height;  // of the client area, in dialog units
  std::span<const ControlTemplate> controls;
};

// The program's dialogs.
inline constexpr int kMainDialogId = 101;
inline constexpr int kResizeMethodDialogId = 103;
inline constexpr int kJpegSettingsDialogId = 105;
inline constexpr int kProgressDialogId = 106;
inline constexpr int kOpenAlbumDialogId = 123;
inline constexpr int kDirectoryPickerDialogId = 126;

// The template of dialog `id`, or null when there is none.
const DialogTemplate* FindDialogTemplate(int id);
std::span<const DialogTemplate* const> AllDialogTemplates();

}  // namespace zel::gui
