// Dialog 106: the progress window of a job.
#include "gui/templates/dialog_templates.h"

namespace zel::gui {
namespace {

constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {progress_dialog::kStop, ControlKind::kPushButton, "中止", 0, 115, 55, 50, 14},
    {progress_dialog::kStatusLine, ControlKind::kEdit, "", kReadOnly | kNoBorder, 41, 15, 131, 11},
    {progress_dialog::kBar, ControlKind::kProgressBar, "", 0, 12, 35, 160, 10},
    {kNoId, ControlKind::kIcon, "", 0, 14, 7, 20, 20},
};

}  // namespace

const DialogTemplate kProgressDialogTemplate = {
    .id = kProgressDialogId,
    .caption = "実行中",
    .fontName = "ＭＳ Ｐゴシック",
    .fontPointSize = 9,
    .style = kMinimizeBox | kCentredOnScreen,
    .width = 179,
    .height = 75,
    .controls = kControls,
};

}  // namespace zel::gui
