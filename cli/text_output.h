// Text between the terminal (UTF-8) and the program (code page 932), and the one-line error
// messages of zelresize-cli.
#pragma once

#include <string>
#include <string_view>

#include "album/album_result.h"
#include "album/notifier.h"
#include "imagein/load_result.h"
#include "imageout/write_result.h"
#include "job/picture_pipeline.h"

namespace zel::cli {

// Program text shown on the terminal; bytes without a UTF-8 form become U+FFFD. Control
// characters are shown as escapes ("\n", "\t", "\x1b", "\u0085"), as JSON would write them: text
// from an album or a file name can neither drive the terminal nor begin a line of its own.
std::string ForDisplay(std::string_view programText);

// UTF-8 text with its control characters shown as ForDisplay shows them.
std::string Visible(std::string_view utf8);

// Program text as UTF-8, control characters and all, for output that escapes them itself (JSON).
std::string AsUtf8(std::string_view programText);

// A program path, and where it lies on this machine: "Z:\home\me\a.zel (/home/me/a.zel)".
std::string WithHostPath(std::string_view programPath);

// A command-line argument as program text, its spelling kept for the names the program makes
// (TypedTextToCp932). ProgramOptions refuses, before any command runs, an argument with a
// character that has no CP932 form; should one come here all the same, such characters become
// '?'.
std::string FromArgument(std::string_view argument);

// Writes "zelresize-cli: <message>" and a line feed on stderr; the message is UTF-8.
void PrintError(std::string_view message);

// Sends std::cout straight to standard output, keeping the reason of a write that fails.
void KeepStandardOutputErrors();

// A command's exit status once its output is flushed: a failure when standard output could not
// take all of it. A full disk or a device that refuses it is said on stderr with the system's
// reason; a reader that has gone (a closed pipe) wants nothing more, and is told nothing.
int FinishOutput(int status);

// Keeps the first album error of a command (an album operation shows at most one), so that the
// command can print it within its own one-line failure message.
class AlbumMessages : public AlbumNotifier {
 public:
  void ShowError(std::string_view caption, std::string_view text) override;
  // The message in UTF-8, in the language of the run, or "" when the album reported nothing.
  const std::string& First() const { return first_; }

 private:
  std::string first_;
};

// "<what> (<album message>)" when the album reported one, else `what`.
std::string WithAlbumMessage(std::string what, const AlbumMessages& messages);

// "<text> (<aside>)", in the language of the run.
std::string InParentheses(std::string_view text, std::string_view aside);

// "<message>; nothing written": a command that refuses before it changes any file says so.
std::string NothingWritten(std::string_view message);

// Why `programPath` cannot name a file on this machine, when the path itself is the reason: it is
// longer than 259 bytes, its drive is not mapped (with how to map it), or its drive's folder does
// not exist; otherwise `reason`.
std::string PathProblemOr(std::string_view programPath, std::string reason);

// Why an album file could not be read, from the load's result: it is missing, a folder, or not
// a complete album.
std::string DescribeLoadFailure(AlbumResult result);

// Why an album could not be saved, from the save's result, with the system's own reason when
// it gave one.
std::string DescribeSaveFailure(AlbumResult result, int systemError);

// Why a picture could not be read, from the loader's result.
std::string DescribeLoadResult(LoadResult result);

// Why the picture at `path` could not be read: what the path itself says (PathProblemOr), what
// stands there instead of a file (a folder, a pipe, a device) or the system's reason when it was
// not opened, else the loader's result.
std::string DescribeUnreadPicture(std::string_view path, LoadResult result);

// Why a picture file was not written, with the system's own reason when it gave one.
std::string DescribeWriteOutcome(const WriteOutcome& outcome);

// What became of the picture at `path` that the job's pipeline did not take to the end, e.g.
// "could not be written: writing the file failed: No space left on device".
std::string DescribePictureFailure(PictureFailure failure, LoadResult loadResult,
                                   const WriteOutcome& write, std::string_view path);

// Which damaged metadata of a written picture was left out, e.g. "its EXIF data is damaged and
// was ignored".
std::string DescribeIgnoredMetadata(const IgnoredMetadata& ignored);

}  // namespace zel::cli
