// Dialog 103: the resize method.
#include "gui/templates/dialog_templates.h"

namespace zel::gui {
namespace {

constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {kNoId, ControlKind::kStaticText, "拡大縮小方式", 0, 10, 10, 50, 10},
    {resize_method_dialog::kMethodList, ControlKind::kDropDownList, "", 0, 65, 8, 115, 102},
    {kOkId, ControlKind::kPushButton, "OK", kDefaultButton, 75, 30, 50, 14},
    {kCancelId, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 0, 130, 30, 50, 14},
};

}  // namespace

const DialogTemplate kResizeMethodDialogTemplate = {
    .id = kResizeMethodDialogId,
    .caption = "画像拡大縮小[詳細]",
    .fontName = "ＭＳ Ｐゴシック",
    .fontPointSize = 9,
    .style = kCentredOnPointer,
    .width = 187,
    .height = 49,
    .controls = kControls,
};

}  // namespace zel::gui
