/*
 * Turns failure codes from picture loading, picture writing, the batch job and album files into
 * the Japanese texts the desktop program shows. System error numbers are matched as portable error
 * conditions against a short table, and any other number falls back to the platform's own text.
 * The picture, write and album describers nest these texts: a picture that was not written carries
 * its write outcome, which in turn carries the system's reason in full-width brackets. Each switch
 * returns early for the codes that have their own words and lets the rest fall through to a
 * general sentence after it.
 */
#include "app/reasons.h"

#include <system_error>

#include "platform/host.h"
#include "platform/program_path.h"

namespace zel::app {
namespace {

// Reads a UTF-8 literal into a QString; every text in this file passes through it.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// "<what>（<system's reason>）", or `what` when the system gave none.
QString WithSystemError(const char* what, int systemError) {
  // Zero means the system gave no reason, so no empty brackets are added.
  if (systemError == 0) return Text(what);
  // For example, a create that failed with EACCES gives 「ファイルを作れません（アクセスが許可されていません）」.
  return Text("%1（%2）").arg(Text(what), DescribeSystemError(systemError));
}

// True when `path` lies on a drive that no folder of this machine stands for.
bool OnUnmappedDrive(std::string_view path) {
  // The path is made full first, so that its first character is the drive letter; a path that
  // cannot be made full does not count as unmapped.
  const std::optional<std::string> full = platform::FullPath(path);
  return full && !platform::DriveRoot(full->front());
}

}  // namespace

QString DescribeSystemError(int systemError) {
  // Compared as conditions, so that the words hold for any system's own error numbers.
  const std::error_code code(systemError, std::system_category());
  // Pairs of condition and words; the first condition that the code matches wins.
  const struct {
    std::errc condition;
    const char* words;
  } kKnown[] = {
      {std::errc::permission_denied, "アクセスが許可されていません"},
      {std::errc::operation_not_permitted, "操作が許可されていません"},
      {std::errc::read_only_file_system, "読み取り専用のファイルシステムです"},
      {std::errc::no_space_on_device, "ディスクの空きがありません"},
      {std::errc::file_too_large, "ファイルが大きすぎます"},
      {std::errc::filename_too_long, "名前が長すぎます"},
      {std::errc::no_such_file_or_directory, "フォルダがありません"},
      {std::errc::not_a_directory, "フォルダではありません"},
      {std::errc::is_a_directory, "同じ名前のフォルダがあります"},
      {std::errc::io_error, "装置の入出力でエラーが起きました"},
  };
  for (const auto& known : kKnown) {
    // An error_code compares with an errc through its category's equivalence, so on POSIX the
    // number EACCES matches permission_denied.
    if (code == known.condition) return Text(known.words);
  }
  // Any number not in the table gets the platform's own text, read as UTF-8.
  return QString::fromStdString(platform::SystemErrorText(systemError));
}

QString DescribeLoadResult(LoadResult result) {
  switch (result) {
    case LoadResult::kLoaded:
      return Text("読み込めました");
    case LoadResult::kLoadedCutShort:
      return Text("ファイルが壊れています（画像の途中で終わっています）");
    case LoadResult::kLoadedDamaged:
      return Text("ファイルが壊れています（画像の一部が欠けているか壊れていて、補われています）");
    case LoadResult::kCancelled:
      return Text("読み込みを中止しました");
    case LoadResult::kNotThisFormat:
      return Text("内蔵の読み込み機能でもプラグインでも読めない形式です");
    case LoadResult::kCannotOpen:
      return Text("ファイルを開けません");
    case LoadResult::kOutOfMemory:
      return Text("読み込むためのメモリーが足りません");
    case LoadResult::kNoSize:
      return Text("ファイルがありません");
    case LoadResult::kNoExtension:
      return Text("拡張子がないので、読み込み方を選べません");
    case LoadResult::kCutShort:
      return Text("ファイルが壊れています（画素の途中で終わっています）");
    case LoadResult::kTooLarge:
      return Text("画素数が上限を超えています");
    case LoadResult::kOverMemoryLimit:
      return Text("1枚の画像に使えるメモリーの上限を超えています");
    case LoadResult::kDecoderFailure:
      // kDecoderFailure and any value outside the enumerators get the general text after the
      // switch.
      break;
  }
  return Text("画像が壊れているか、読み込みに失敗しました");
}

QString DescribeWriteOutcome(const WriteOutcome& outcome) {
  switch (outcome.result) {
    case WriteResult::kWritten:
      return Text("書き込みました");
    case WriteResult::kStopped:
      return Text("書き込みを中止しました");
    case WriteResult::kUnsupportedPicture:
      return Text("この形式では保存できない画像です");
    case WriteResult::kOutOfMemory:
      return Text("書き込むためのメモリーが足りません");
    case WriteResult::kCannotCreate:
      // The create failure carries the system's reason whenever one was recorded in
      // outcome.systemError.
      return WithSystemError("ファイルを作れません", outcome.systemError);
    case WriteResult::kWriteFailed:
      break;
  }
  // kWriteFailed and unknown results share this text, also with the system's reason.
  return WithSystemError("ファイルの書き込みに失敗しました", outcome.systemError);
}

QString DescribePictureFailure(const FailedPicture& failure) {
  switch (failure.reason) {
    case PictureFailure::kNotRead:
      // The drive is checked before the load reason, so a file on an unmapped drive is not
      // reported as merely missing; the path "q:\a.bmp" names drive Q.
      if (OnUnmappedDrive(failure.path)) {
        return Text(
                   "読み込めません: ドライブ %1: がこのコンピューターのフォルダに割り当てられて"
                   "いません")
            .arg(QChar::fromLatin1(platform::ToUpperAscii(failure.path.front())));
      }
      // Nests the loader's words, so kNoSize gives 「読み込めません: ファイルがありません」.
      return Text("読み込めません: %1").arg(DescribeLoadResult(failure.loadResult));
    case PictureFailure::kNotTransformed:
      return Text("回転できません: 対応していない画素の形式です");
    case PictureFailure::kUnusableSize:
      return Text("縮小後の大きさが0か、大きすぎます");
    case PictureFailure::kOutOfMemory:
      return Text("回転または縮小のためのメモリーが足りません");
    case PictureFailure::kNotWritten:
      // Nests the write outcome, which may in turn carry the system's reason in brackets.
      return Text("書き込めません: %1").arg(DescribeWriteOutcome(failure.write));
    case PictureFailure::kAlreadyListed:
      return Text("書き込みましたが、同じファイルがアルバムに載っているので載せていません");
    case PictureFailure::kNotListed:
      break;
  }
  // kNotListed and any unknown reason end here.
  return Text("書き込みましたが、新しいアルバムに載せられませんでした");
}

QString DescribeIgnoredMetadata(const IgnoredMetadata& ignored) {
  // Tested first, so EXIF together with either ICC flag gives one combined text instead of the
  // EXIF text alone.
  if (ignored.exif && (ignored.icc || ignored.iccMisfit)) {
    return Text("EXIFデータとICCプロファイルが使えないので、どちらも除きました");
  }
  if (ignored.exif) return Text("EXIFデータが壊れているので除きました");
  if (ignored.iccMisfit) return Text("ICCプロファイルが画像の色に合わないので使いませんでした");
  // Reached whenever both exif and iccMisfit are false.
  return Text("ICCプロファイルが欠けているか壊れているので除きました");
}

QString DescribeAlbumLoadFailure(AlbumResult result) {
  switch (result) {
    case AlbumResult::kBadName:
      return Text("パスが長すぎるか、ファイルの名前として使えません。");
    case AlbumResult::kNoSuchFile:
      return Text("ファイルがありません。");
    case AlbumResult::kIsFolder:
      return Text("フォルダです。");
    case AlbumResult::kCannotOpen:
      return Text("ファイルを開けません。普通のファイルではないか、読み取りが許可されていません。");
    case AlbumResult::kNotAnAlbum:
      return Text("ZelアルバムでもGFIインデックスファイルでもありません。");
    case AlbumResult::kCut:
      return Text("ファイルが途中で終わっています。アルバムが壊れています。");
    case AlbumResult::kDamaged:
      return Text("アルバムが壊れています。");
    case AlbumResult::kOutOfMemory:
      return Text("メモリーが足りません。");
    // These results are not load failures, so they fall through to the general text.
    case AlbumResult::kDone:
    case AlbumResult::kReadOnly:
    case AlbumResult::kNotAFile:
    case AlbumResult::kWriteFailed:
    case AlbumResult::kNoCover:
      break;
  }
  return Text("読み込めません。");
}

QString DescribeAlbumSaveFailure(AlbumResult result, int systemError) {
  switch (result) {
    case AlbumResult::kBadName:
      return Text("ファイルの名前として使えません");
    case AlbumResult::kNoSuchFile:
      return Text("フォルダがありません");
    case AlbumResult::kIsFolder:
      return Text("同じ名前のフォルダがあります");
    case AlbumResult::kReadOnly:
      return Text("同じ名前のアルバムが読み取り専用です");
    case AlbumResult::kNotAFile:
      return Text("同じ名前のパイプ、ソケットまたはデバイスがあります");
    case AlbumResult::kOutOfMemory:
      return Text("メモリーが足りません");
    case AlbumResult::kCannotOpen:
      return WithSystemError("フォルダにファイルを作れません", systemError);
    // Every other result, kWriteFailed among them, gets the general write text with the system's
    // reason.
    default:
      break;
  }
  return WithSystemError("ファイルの書き込みに失敗しました。前からあったアルバムはそのままです",
                         systemError);
}

}  // namespace zel::app
