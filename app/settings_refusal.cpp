#include "app/settings_refusal.h"

#include <string>

#include "album/album_path.h"
#include "gui/program_text.h"
#include "platform/host.h"
#include "platform/program_path.h"

namespace zel::app {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Each text breaks its lines itself, between phrases: a message box would break Japanese
// anywhere, in the middle of a word.
gui::Notice Refusal(const QString& text) {
  return {
      QMessageBox::Warning, Text("実行できません"), text + Text("\n何も書き込んでいません。"), {}};
}

// A name typed for a file of the output folder: nothing that would reach another folder.
bool IsPlainName(std::string_view name) {
  // '/' is never the second byte of a double-byte character; '\' may be.
  return platform::FindSeparator(name) == std::string_view::npos &&
         name.find('/') == std::string_view::npos;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::optional<gui::Notice> SettingsRefusal(const JobSettings& settings) {
  if (IsBlank(settings.outputDirectory)) {
    return Refusal(
        Text("出力ディレクトリが空です。\n"
             "画像を書き込むフォルダを入力するか、「選択」で選んでください。"));
  }
  // A drive that stands for no folder here has nowhere to write to.
  if (const auto full = platform::FullPath(settings.outputDirectory);
      full && !platform::DriveRoot(full->front())) {
    return Refusal(Text("出力ディレクトリ「%1」のドライブ %2: は、\n"
                        "このコンピュータのどのフォルダにも割り当てられていません。\n"
                        "ウィンドウを右クリックして「ドライブの割り当て...」で\n"
                        "%2: にあたるフォルダを選ぶか、ほかの出力ディレクトリを選んでください。")
                       .arg(gui::FromProgramText(*full),
                            QString(QLatin1Char(platform::ToUpperAscii(full->front())))));
  }
  if (!IsPlainName(settings.baseFileName)) {
    return Refusal(Text("ファイル名「%1」には、フォルダの区切り（\\ や /）を使えません。\n"
                        "画像は出力ディレクトリの中に書き込みます。")
                       .arg(gui::FromProgramText(settings.baseFileName)));
  }
  const std::string& album = settings.outputAlbumFileName;
  if (!IsPlainName(album)) {
    return Refusal(Text("\".zel\"ファイル名「%1」には、フォルダの区切り（\\ や /）を使えません。\n"
                        "アルバムは出力ディレクトリの中に書き込みます。")
                       .arg(gui::FromProgramText(album)));
  }
  if (!IsAlbumPath(album)) {
    return Refusal(Text("\".zel\"ファイル名「%1」は「.zel」で終わる名前にしてください。\n"
                        "ほかの名前のアルバムは「開く」の一覧に出ません。")
                       .arg(gui::FromProgramText(album)));
  }
  return std::nullopt;
}

}  // namespace zel::app
