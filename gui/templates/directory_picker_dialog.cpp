// Dialog 126: the directory picker.
#include "gui/templates/dialog_templates.h"

namespace zel::gui {
namespace {

// The rows share one right edge at x 253. The toolbar steps with 4-unit gaps: 107+20+4=131,
// 131+38+4=173, 173+38+4=215, and 215+38=253. The path display and the tree run 7+246=253, and
// choose and cancel end at 203+50=253. Choose and cancel carry the standard ids 1 and 2.
constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {browser_dialog::kDriveList, ControlKind::kDropDownList, "", 0, 7, 7, 96, 120},
    {browser_dialog::kDesktopButton, ControlKind::kIconButton, "", 0, 107, 6, 20, 15},
    {browser_dialog::kNewDirectoryButton, ControlKind::kPushButton, "Mkdir", 0, 131, 6, 38, 15},
    {browser_dialog::kParentButton, ControlKind::kPushButton, "Updir", 0, 173, 6, 38, 15},
    {browser_dialog::kRereadButton, ControlKind::kPushButton, "Reread", 0, 215, 6, 38, 15},
    {browser_dialog::kPathDisplay, ControlKind::kEdit, "", kReadOnly, 7, 26, 246, 12},
    {browser_dialog::kTree, ControlKind::kTreeView, "", 0, 7, 42, 246, 132},
    {browser_dialog::kChooseButton, ControlKind::kPushButton, "選択", kDefaultButton, 149, 180, 50,
     14},
    {browser_dialog::kCloseButton, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 0, 203, 180, 50, 14},
};

}  // namespace

// The 260 by 201 client area leaves a 7-unit margin: 253+7=260 across and 180+14+7=201 down. Style
// 0 asks for no minimize box, no file drops and no centring.
const DialogTemplate kDirectoryPickerDialogTemplate = {
    .id = kDirectoryPickerDialogId,
    .caption = "ディレクトリの選択",
    .fontName = "ＭＳ Ｐゴシック",
    .fontPointSize = 9,
    .style = 0,
    .width = 260,
    .height = 201,
    .controls = kControls,
};

}  // namespace zel::gui
