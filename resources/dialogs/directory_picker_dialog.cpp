// Dialog 126: the directory picker.
#include "resources/dialogs/dialog_templates.h"

namespace zel::app {
namespace {

// The right edges line up at 253: the top buttons sit 4 units apart (107+20+4 = 131, 131+38+4 =
// 173, 173+38+4 = 215, 215+38 = 253), and the edit and tree view span 7+246 = 253.
constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {1046, ControlKind::kDropDownList, "", 0, 7, 7, 96, 120},
    {1050, ControlKind::kIconButton, "", 0, 107, 6, 20, 15},
    {1049, ControlKind::kPushButton, "Mkdir", 0, 131, 6, 38, 15},
    {1052, ControlKind::kPushButton, "Updir", 0, 173, 6, 38, 15},
    {1057, ControlKind::kPushButton, "Reread", 0, 215, 6, 38, 15},
    {1047, ControlKind::kEdit, "", kReadOnly, 7, 26, 246, 12},
    {1053, ControlKind::kTreeView, "", 0, 7, 42, 246, 132},
    {1, ControlKind::kPushButton, "選択", kDefaultButton, 149, 180, 50, 14},
    {2, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 0, 203, 180, 50, 14},
};

}  // namespace

// The 260 by 201 size leaves 7 units past the right edges at 253 and 7 below the bottom buttons,
// which end at 180+14 = 194.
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

}  // namespace zel::app
