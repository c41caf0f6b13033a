// Dialog 105: JPEG quality and smoothing.
#include "gui/templates/dialog_templates.h"

namespace zel::gui {
namespace {

// Each setting is one row of label, track bar, digits-only field and percent sign. Both rows share
// columns: bar 62 to 134, field 140 to 160, sign at 165. The quality row's field sits at y 7 and
// the smoothing row's at y 39. OK and cancel take the standard ids 1 and 2, with OK as the default
// button.
constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {kNoId, ControlKind::kStaticText, "圧縮率", 0, 10, 13, 27, 9},
    {jpeg_settings_dialog::kQualityBar, ControlKind::kTrackBar, "", 0, 62, 1, 72, 24},
    {jpeg_settings_dialog::kQualityField, ControlKind::kEdit, "", kDigitsOnly, 140, 7, 20, 12},
    {kNoId, ControlKind::kStaticText, "％", 0, 165, 7, 10, 10},
    {kNoId, ControlKind::kStaticText, "スムージング率", 0, 10, 39, 50, 10},
    {jpeg_settings_dialog::kSmoothingBar, ControlKind::kTrackBar, "", 0, 62, 32, 72, 22},
    {jpeg_settings_dialog::kSmoothingField, ControlKind::kEdit, "", kDigitsOnly, 140, 39, 20, 12},
    {kNoId, ControlKind::kStaticText, "％", 0, 165, 39, 10, 10},
    {kOkId, ControlKind::kPushButton, "OK", kDefaultButton, 75, 65, 50, 14},
    {kCancelId, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 0, 130, 65, 50, 14},
};

}  // namespace

// Opens centred on the mouse pointer. The buttons end at 130+50=180, leaving 7 units of the 187
// width. Their bottom at 65+14=79 leaves 6 units of the 85 height.
const DialogTemplate kJpegSettingsDialogTemplate = {
    .id = kJpegSettingsDialogId,
    .caption = "ＪＰＥＧ設定詳細",
    .fontName = "ＭＳ Ｐゴシック",
    .fontPointSize = 9,
    .style = kCentredOnPointer,
    .width = 187,
    .height = 85,
    .controls = kControls,
};

}  // namespace zel::gui
