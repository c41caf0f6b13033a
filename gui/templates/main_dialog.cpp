// Dialog 101: the main dialog. Labels sit at the places the layout gives; their widths reach the
// control beside them.
#include "gui/templates/dialog_templates.h"

namespace zel::gui {
namespace {

// Each group box comes before the controls it encloses. Input settings span x 77 to 302 and y 5 to
// 133. The resize group spans 7 to 304 and 140 to 201, with the size subgroup at 12 to 167 inside
// it. Output settings span 7 to 186 and 206 to 298. The edit button starts disabled, and the item
// list allows a single selection. Execute (194 to 258, y 249 to 298) and quit (266 to 304, y 284
// to 298) both end on the output group's bottom at 298. Quit also ends on the resize group's right
// edge at 304. Quit carries the standard cancel id 2, and no control has id 1.
constexpr ControlTemplate kControls[] = {
    // id, kind, text, flags, x, y, width, height
    {kNoId, ControlKind::kGroupBox, "入力設定", 0, 77, 5, 225, 128},
    {kNoId, ControlKind::kStaticText, "\".zel\"ファイル名", 0, 81, 17, 56, 8},
    {main_dialog::kAlbumFileName, ControlKind::kEdit, "", 0, 138, 15, 97, 12},
    {main_dialog::kOpen, ControlKind::kPushButton, "開く", 0, 243, 13, 25, 15},
    {main_dialog::kEdit, ControlKind::kPushButton, "編集", kDisabled, 272, 13, 25, 15},
    {kNoId, ControlKind::kStaticText, "Zelタイトル名", 0, 83, 34, 54, 8},
    {main_dialog::kAlbumTitle, ControlKind::kEdit, "", kReadOnly, 138, 31, 97, 14},
    {main_dialog::kItems, ControlKind::kReportList, "", kSingleSelection, 82, 49, 215, 75},
    {kNoId, ControlKind::kGroupBox, "処理内容設定（リサイズ）", 0, 7, 140, 297, 61},
    {kNoId, ControlKind::kGroupBox, "リサイズ後の画像サイズ", 0, 12, 150, 155, 45},
    {kNoId, ControlKind::kStaticText, "Ｘ", 0, 22, 165, 12, 8},
    {main_dialog::kWidth, ControlKind::kEdit, "", kDigitsOnly, 36, 164, 45, 12},
    {kNoId, ControlKind::kStaticText, "Ｙ", 0, 22, 180, 12, 8},
    {main_dialog::kHeight, ControlKind::kEdit, "", kDigitsOnly, 36, 179, 45, 12},
    {main_dialog::kSizeUnit, ControlKind::kDropDownList, "", 0, 87, 163, 40, 90},
    {main_dialog::kResizeMethodButton, ControlKind::kPushButton, "詳細", 0, 132, 162, 25, 15},
    {main_dialog::kKeepAspect, ControlKind::kCheckBox, "縦横比保存", 0, 87, 181, 50, 10},
    {kNoId, ControlKind::kStaticText, "出力フォーマット", 0, 178, 157, 80, 8},
    {main_dialog::kOutputFormat, ControlKind::kDropDownList, "", 0, 198, 171, 60, 118},
    {main_dialog::kJpegSettingsButton, ControlKind::kPushButton, "詳細", 0, 263, 170, 25, 15},
    {kNoId, ControlKind::kGroupBox, "出力設定", 0, 7, 206, 179, 92},
    {kNoId, ControlKind::kStaticText, "出力ディレクトリ", 0, 13, 216, 90, 8},
    {main_dialog::kOutputDirectory, ControlKind::kEdit, "", 0, 18, 226, 125, 12},
    {main_dialog::kChooseOutputDirectory, ControlKind::kPushButton, "選択", 0, 148, 224, 25, 15},
    {kNoId, ControlKind::kStaticText, "ファイル名", 0, 13, 244, 34, 8},
    {main_dialog::kBaseFileName, ControlKind::kEdit, "", 0, 48, 242, 55, 12},
    {kNoId, ControlKind::kStaticText, "開始番号", 0, 107, 244, 30, 8},
    {main_dialog::kStartNumber, ControlKind::kEdit, "", kDigitsOnly, 138, 242, 35, 12},
    {kNoId, ControlKind::kStaticText, "\".zel\"ファイル名", 0, 13, 263, 65, 8},
    {main_dialog::kOutputAlbumFileName, ControlKind::kEdit, "", 0, 79, 260, 93, 12},
    {kNoId, ControlKind::kStaticText, "Zelタイトル名", 0, 13, 278, 65, 8},
    {main_dialog::kOutputAlbumTitle, ControlKind::kEdit, "", 0, 79, 276, 93, 14},
    {main_dialog::kExecute, ControlKind::kPushButton, "実行", 0, 194, 249, 64, 49},
    {main_dialog::kQuit, ControlKind::kPushButton, "終了", 0, 266, 284, 38, 14},
    {kNoId, ControlKind::kIcon, "", 0, 191, 210, 20, 21},
    {kNoId, ControlKind::kStaticText, "ZelResize", 0, 215, 208, 60, 8},
    {kNoId, ControlKind::kStaticText, "Ｂｅｔａ００１", 0, 222, 219, 60, 8},
};

}  // namespace

// The client area leaves 7 units beyond the furthest control: 304+7=311 across and 298+7=305 down.
// kAcceptsFiles makes the dialog a drop target and kMinimizeBox gives it a minimize button. It has
// no centring flag, unlike the JPEG settings and progress dialogs.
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

}  // namespace zel::gui
