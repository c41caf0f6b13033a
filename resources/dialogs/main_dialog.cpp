// Dialog 101: the main dialog. Labels sit at the places the layout gives; their widths reach the
// control beside them.
#include "resources/dialogs/dialog_templates.h"

namespace zel::app {
namespace {

// Each group box has kNoId and comes before what it encloses. The resize-size box (x 12 to 167, y
// 150 to 195) lies inside the processing box (x 7 to 304, y 140 to 201), and the output box spans
// y 206 to 298. Button 1000 ends at y 249+49 = 298, level with the output box's bottom. Button 2
// ends at x 266+38 = 304, level with the processing box's right edge. Push button 1006 starts
// disabled, and the report list 1032 allows a single selection.
constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {kNoId, ControlKind::kGroupBox, "入力設定", 0, 77, 5, 225, 128},
    {kNoId, ControlKind::kStaticText, "\".zel\"ファイル名", 0, 81, 17, 56, 8},
    {1004, ControlKind::kEdit, "", 0, 138, 15, 97, 12},
    {1007, ControlKind::kPushButton, "開く", 0, 243, 13, 25, 15},
    {1006, ControlKind::kPushButton, "編集", kDisabled, 272, 13, 25, 15},
    {kNoId, ControlKind::kStaticText, "Zelタイトル名", 0, 83, 34, 54, 8},
    {1045, ControlKind::kEdit, "", kReadOnly, 138, 31, 97, 14},
    {1032, ControlKind::kReportList, "", kSingleSelection, 82, 49, 215, 75},
    {kNoId, ControlKind::kGroupBox, "処理内容設定（リサイズ）", 0, 7, 140, 297, 61},
    {kNoId, ControlKind::kGroupBox, "リサイズ後の画像サイズ", 0, 12, 150, 155, 45},
    {kNoId, ControlKind::kStaticText, "Ｘ", 0, 22, 165, 12, 8},
    {1011, ControlKind::kEdit, "", kDigitsOnly, 36, 164, 45, 12},
    {kNoId, ControlKind::kStaticText, "Ｙ", 0, 22, 180, 12, 8},
    {1013, ControlKind::kEdit, "", kDigitsOnly, 36, 179, 45, 12},
    {1015, ControlKind::kDropDownList, "", 0, 87, 163, 40, 90},
    {1014, ControlKind::kPushButton, "詳細", 0, 132, 162, 25, 15},
    {1042, ControlKind::kCheckBox, "縦横比保存", 0, 87, 181, 50, 10},
    {kNoId, ControlKind::kStaticText, "出力フォーマット", 0, 178, 157, 80, 8},
    {1016, ControlKind::kDropDownList, "", 0, 198, 171, 60, 118},
    {1017, ControlKind::kPushButton, "詳細", 0, 263, 170, 25, 15},
    {kNoId, ControlKind::kGroupBox, "出力設定", 0, 7, 206, 179, 92},
    {kNoId, ControlKind::kStaticText, "出力ディレクトリ", 0, 13, 216, 90, 8},
    {1027, ControlKind::kEdit, "", 0, 18, 226, 125, 12},
    {1028, ControlKind::kPushButton, "選択", 0, 148, 224, 25, 15},
    {kNoId, ControlKind::kStaticText, "ファイル名", 0, 13, 244, 34, 8},
    {1030, ControlKind::kEdit, "", 0, 48, 242, 55, 12},
    {kNoId, ControlKind::kStaticText, "開始番号", 0, 107, 244, 30, 8},
    {1031, ControlKind::kEdit, "", kDigitsOnly, 138, 242, 35, 12},
    {kNoId, ControlKind::kStaticText, "\".zel\"ファイル名", 0, 13, 263, 65, 8},
    {1034, ControlKind::kEdit, "", 0, 79, 260, 93, 12},
    {kNoId, ControlKind::kStaticText, "Zelタイトル名", 0, 13, 278, 65, 8},
    {1044, ControlKind::kEdit, "", 0, 79, 276, 93, 14},
    {1000, ControlKind::kPushButton, "実行", 0, 194, 249, 64, 49},
    {2, ControlKind::kPushButton, "終了", 0, 266, 284, 38, 14},
    {kNoId, ControlKind::kIcon, "", 0, 191, 210, 20, 21},
    {kNoId, ControlKind::kStaticText, "ZelResize", 0, 215, 208, 60, 8},
    {kNoId, ControlKind::kStaticText, "Ｂｅｔａ００１", 0, 222, 219, 60, 8},
};

}  // namespace

// The 311 by 305 size leaves 7 units beyond the furthest controls, which end at x 304 and y 298.
// The style combines kMinimizeBox and kAcceptsFiles as bit flags.
const DialogTemplate kMainDialogTemplate = {
    .id = kMainDialogId,
    .caption = "ZelResize Ｂｅｔａ ００１",
    .fontName = "ＭＳ Ｐゴシック",
    .fontPointSize = 9,
    .style = kMinimizeBox | kAcceptsFiles,
    .width = 311,
    .height = 305,
    .controls = kControls,
};

}  // namespace zel::app
