// Dialog 105: JPEG quality and smoothing.
#include "resources/dialogs/dialog_templates.h"

namespace zel::app {
namespace {

// There are two rows, one per setting, each with a label, a track bar, a digits-only edit and a
// percent sign. The track bar and edit pairs are 1038 with 1036 and 1039 with 1037, and only their
// positions put them side by side.
constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {kNoId, ControlKind::kStaticText, "圧縮率", 0, 10, 13, 27, 9},
    {1038, ControlKind::kTrackBar, "", 0, 62, 1, 72, 24},
    {1036, ControlKind::kEdit, "", kDigitsOnly, 140, 7, 20, 12},
    {kNoId, ControlKind::kStaticText, "％", 0, 165, 7, 10, 10},
    {kNoId, ControlKind::kStaticText, "スムージング率", 0, 10, 39, 50, 10},
    {1039, ControlKind::kTrackBar, "", 0, 62, 32, 72, 22},
    {1037, ControlKind::kEdit, "", kDigitsOnly, 140, 39, 20, 12},
    {kNoId, ControlKind::kStaticText, "％", 0, 165, 39, 10, 10},
    {1, ControlKind::kPushButton, "OK", kDefaultButton, 75, 65, 50, 14},
    {2, ControlKind::kPushButton, "ｷｬﾝｾﾙ", 0, 130, 65, 50, 14},
};

}  // namespace

// The width 187 leaves 7 units past the Cancel button's right edge (130+50 = 180), and the height
// 85 leaves 6 below the buttons (65+14 = 79).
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

}  // namespace zel::app
