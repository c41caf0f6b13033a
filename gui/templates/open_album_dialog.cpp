// Dialog 123: the open-album dialog. The directory side (group "Ｄｉｒ") is on the left with the
// preview box below it at (60, 160), 90 x 90 pixels, which the dialog paints itself; the album
// list is wide enough for its two columns of 150 and 200 pixels.
#include "gui/templates/dialog_templates.h"

namespace zel::gui {
namespace {

constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {kNoId, ControlKind::kGroupBox, "Ｄｉｒ", 0, 5, 3, 130, 152},
    {browser_dialog::kDriveList, ControlKind::kDropDownList, "", 0, 10, 14, 96, 120},
    {browser_dialog::kDesktopButton, ControlKind::kIconButton, "", 0, 110, 13, 20, 15},
    {browser_dialog::kParentButton, ControlKind::kPushButton, "Updir", 0, 10, 31, 40, 14},
    {browser_dialog::kRereadButton, ControlKind::kPushButton, "再読込", 0, 54, 31, 40, 14},
    {browser_dialog::kTree, ControlKind::kTreeView, "", 0, 10, 49, 120, 101},
    {browser_dialog::kPathDisplay, ControlKind::kEdit, "", kReadOnly, 141, 7, 240, 12},
    {browser_dialog::kFileList, ControlKind::kReportList, "", 0, 141, 23, 240, 167},
    {browser_dialog::kPreviewBox, ControlKind::kCheckBox, "画像を表示", 0, 8, 162, 50, 10},
    {browser_dialog::kOpenButton, ControlKind::kPushButton, "開く", kDefaultButton, 276, 200, 50,
     14},
    {browser_dialog::kCloseButton, ControlKind::kPushButton, "閉じる", 0, 331, 200, 50, 14},
};

}  // namespace

const DialogTemplate kOpenAlbumDialogTemplate = {
    .id = kOpenAlbumDialogId,
    .caption = "Zelを開く",
    .fontName = "ＭＳ Ｐゴシック",
    .fontPointSize = 9,
    .style = kAcceptsFiles,
    .width = 387,
    .height = 224,
    .controls = kControls,
};

}  // namespace zel::gui
