// The tables of the program's dialogs, one file each.
#pragma once

#include "app/dialog_template.h"

namespace zel::app {

extern const DialogTemplate kMainDialogTemplate;             // 101
extern const DialogTemplate kResizeMethodDialogTemplate;     // 103
extern const DialogTemplate kJpegSettingsDialogTemplate;     // 105
extern const DialogTemplate kProgressDialogTemplate;         // 106
extern const DialogTemplate kOpenAlbumDialogTemplate;        // 123
extern const DialogTemplate kDirectoryPickerDialogTemplate;  // 126

}  // namespace zel::app
