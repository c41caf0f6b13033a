// The tables of the program's dialogs, one file each, and the names of their controls' ids: code
// and tests address a control by its name here, never by its number.
#pragma once

#include "gui/dialog_template.h"

namespace zel::gui {

extern const DialogTemplate kMainDialogTemplate;             // 101
extern const DialogTemplate kResizeMethodDialogTemplate;     // 103
extern const DialogTemplate kJpegSettingsDialogTemplate;     // 105
extern const DialogTemplate kProgressDialogTemplate;         // 106
extern const DialogTemplate kOpenAlbumDialogTemplate;        // 123
extern const DialogTemplate kDirectoryPickerDialogTemplate;  // 126

namespace main_dialog {
enum Control : int {
  kAlbumFileName = 1004,
  kOpen = 1007,
  kEdit = 1006,
  kAlbumTitle = 1045,
  kItems = 1032,
  kWidth = 1011,
  kHeight = 1013,
  kSizeUnit = 1015,
  kResizeMethodButton = 1014,
  kKeepAspect = 1042,
  kOutputFormat = 1016,
  kJpegSettingsButton = 1017,
  kOutputDirectory = 1027,
  kChooseOutputDirectory = 1028,
  kBaseFileName = 1030,
  kStartNumber = 1031,
  kOutputAlbumFileName = 1034,
  kOutputAlbumTitle = 1044,
  kExecute = 1000,
  kQuit = kCancelId,
};
}  // namespace main_dialog

namespace resize_method_dialog {
enum Control : int { kMethodList = 1035 };
}  // namespace resize_method_dialog

namespace jpeg_settings_dialog {
enum Control : int {
  kQualityBar = 1038,
  kQualityField = 1036,
  kSmoothingBar = 1039,
  kSmoothingField = 1037,
};
}  // namespace jpeg_settings_dialog

namespace progress_dialog {
enum Control : int { kStop = kCancelId, kStatusLine = 1039, kBar = 1040 };
}  // namespace progress_dialog

// The two browser dialogs share the ids of the controls they both have.
namespace browser_dialog {
enum Control : int {
  kDriveList = 1046,
  kDesktopButton = 1050,
  kNewDirectoryButton = 1049,
  kParentButton = 1052,
  kRereadButton = 1057,
  kTree = 1053,
  kPathDisplay = 1047,
  kFileList = 1051,
  kPreviewBox = 1002,
  kOpenButton = 1078,
  kChooseButton = kOkId,
  kCloseButton = kCancelId,
};
}  // namespace browser_dialog

}  // namespace zel::gui
