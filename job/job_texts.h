// The job's texts, in CP932 as they are shown and measured; each line gives the text.
#pragma once

#include <string_view>

namespace zel::job_text {

// ファイル読み込み中
inline constexpr std::string_view kStepLoad =
    "\x83t\x83@\x83"
    "C\x83\x8b\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x92\x86";
// 回転処理中
inline constexpr std::string_view kStepTransform = "\x89\xf1\x93]\x8f\x88\x97\x9d\x92\x86";
// 縮小処理中
inline constexpr std::string_view kStepResize = "\x8fk\x8f\xac\x8f\x88\x97\x9d\x92\x86";
// ファイル保存中
inline constexpr std::string_view kStepSave =
    "\x83t\x83@\x83"
    "C\x83\x8b\x95\xdb\x91\xb6\x92\x86";
// 処理が終了しました。
inline constexpr std::string_view kStepFinished =
    "\x8f\x88\x97\x9d\x82\xaa\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "B";
// 処理を開始します。
inline constexpr std::string_view kProgressStarting =
    "\x8f\x88\x97\x9d\x82\xf0\x8aJ\x8en\x82\xb5\x82\xdc\x82\xb7\x81"
    "B";
// 出力ファイルと同名のファイルが存在します。上書きしてよいですか？
inline constexpr std::string_view kAskOverwriteOutput =
    "\x8fo\x97\xcd\x83t\x83@\x83"
    "C\x83\x8b\x82\xc6\x93\xaf\x96\xbc\x82\xcc\x83t\x83@\x83"
    "C\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb7\x81"
    "B\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xc4\x82\xe6\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81H";
// 同名の".zel"ファイルが存在します。上書きしてよいですか？
inline constexpr std::string_view kAskOverwriteAlbum =
    "\x93\xaf\x96\xbc\x82\xcc\".zel\"\x83t\x83@\x83"
    "C\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb7\x81"
    "B\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xc4\x82\xe6\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81H";
// （
inline constexpr std::string_view kCounterOpen = "\x81i";
// ）
inline constexpr std::string_view kCounterClose = "\x81j";

// Captions of the two questions.
inline constexpr std::string_view kCaptionExistSameFile = "ExistSameFile Alert";
// Caption of the album question in JobUi::AskOverwrite, asked with ExistingFiles{1, 1, album} only
// when the new album's path is taken and the pictures' question, if one was asked, got Yes.
inline constexpr std::string_view kCaptionExistSameZelFile = "ExistSameZelFile Alert";

}  // namespace zel::job_text
