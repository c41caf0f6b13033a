/*
 * Turns program text (CP932) and UTF-8 into what the terminal may show, and result codes into the
 * sentences the commands print. ForDisplay converts program text to UTF-8 and then has Visible
 * escape every control character, so a name cannot move the cursor or start an escape sequence;
 * FromArgument converts the other way, for typed arguments. The Describe functions map load, save
 * and write results to translated wording, and DescribeUnreadPicture and PathProblemOr look at the
 * file system to find the real cause when a result says little. FinishOutput settles the exit
 * status once standard output has been flushed.
 */
#include "cli/text_output.h"

#include <cerrno>
#include <iostream>

#include "cli/command.h"
#include "cli/job_wording.h"
#include "cmdline/i18n.h"
#include "platform/entry_kind.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "platform/standard_output.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// Writes `digits` lowercase hex digits after `prefix`, the most significant first, so a wider
// value keeps only its low digits: 0x1B with 2 digits gives shift 4 then 0, "\x1b".
std::string HexEscape(std::string_view prefix, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string escape(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    escape += kDigits[(value >> shift) & 0xF];
  return escape;
}

}  // namespace

// Converting first means the escaping below sees UTF-8, whatever bytes the program text held.
std::string ForDisplay(std::string_view programText) { return Visible(AsUtf8(programText)); }

// Works byte by byte, so any other multi-byte UTF-8 sequence is copied unchanged and only
// single-byte controls, DEL and the C1 range are escaped.
std::string Visible(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += HexEscape("\\x", byte, 2);
    } else if (byte == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // U+0080 to U+009F: the C1 controls, which some terminals obey as ESC sequences.
      shown += HexEscape("\\u", static_cast<unsigned char>(utf8[++i]), 4);
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

std::string AsUtf8(std::string_view programText) { return platform::Cp932ToUtf8Lossy(programText); }

// The host folder is added in parentheses only when the platform maps the program path to one;
// otherwise the program path is shown alone.
std::string WithHostPath(std::string_view programPath) {
  std::string shown = ForDisplay(programPath);
  if (const auto host = platform::HostPathOf(programPath)) shown += " (" + *host + ")";
  return shown;
}

// The exact conversion is tried first; the lossy one is the fallback when the typed text has no
// exact form.
std::string FromArgument(std::string_view argument) {
  if (auto text = platform::TypedTextToCp932(argument)) return std::move(*text);
  return platform::Utf8ToCp932Lossy(argument);
}

void PrintError(std::string_view message) {
  std::cerr << "zelresize-cli: " << message << '\n' << std::flush;
}

void KeepStandardOutputErrors() { std::cout.rdbuf(&platform::StandardOutputBuffer()); }

// A failed standard output turns success into kExitFailure but keeps a failure status already
// chosen. EPIPE is not told: the reader went away, as with a closed pipe, and error 0 leaves
// nothing to name.
int FinishOutput(int status) {
  std::cout.flush();
  if (std::cout.good()) return status;
  const int error = platform::StandardOutputError();
  if (error != 0 && error != EPIPE) {
    PrintError(Fill(Tr("standard output could not be written: %1$s; the command stopped there"),
                    {platform::SystemErrorText(error)}));
  }
  return status != kExitSuccess ? status : kExitFailure;
}

void AlbumMessages::ShowError(std::string_view, std::string_view text) {
  // Only the first message is kept; later ones are dropped.
  if (first_.empty()) first_ = AlbumMessage(text);
}

std::string WithAlbumMessage(std::string what, const AlbumMessages& messages) {
  if (messages.First().empty()) return what;
  // Without a message the text is returned unchanged, so callers need no test of their own.
  return InParentheses(what, messages.First());
}

std::string InParentheses(std::string_view text, std::string_view aside) {
  return Fill(Tr("%1$s (%2$s)"), {text, aside});
}

std::string NothingWritten(std::string_view message) {
  return Fill(Tr("%1$s; nothing written"), {message});
}

// Checks run in order (path length, network path, full path, drive mapping, drive folder) and
// `reason` is returned when none of them explains the failure.
std::string PathProblemOr(std::string_view programPath, std::string reason) {
  // A path of kMaxPath bytes or more is refused, so kMaxPath - 1 is named as the longest allowed.
  const std::string longest = std::to_string(platform::kMaxPath - 1);
  if (programPath.size() >= platform::kMaxPath) {
    return Fill(Tr("the path is longer than %1$s bytes"), {longest});
  }
  // A network path is reached by no drive; the file is only missing here.
  if (platform::IsNetworkPath(programPath)) return reason;
  const std::optional<std::string> full = platform::FullPath(programPath);
  if (!full) {
    // A path that starts with '/' and has no full path is a host folder that no mapped drive
    // reaches.
    if (!programPath.empty() && programPath.front() == '/') {
      return Tr(
          "no drive holds that folder of this machine; map it with --drive X=DIR or "
          "ZELRESIZE_DRIVES=\"X=DIR\"");
    }
    return Fill(Tr("the full path is longer than %1$s bytes"), {longest});
  }
  // The letter is uppercased so the root lookup, the folder test and the message all use the same
  // letter.
  const std::string letter(1, platform::ToUpperAscii(full->front()));
  const std::optional<std::string> root = platform::DriveRoot(letter.front());
  if (!root) {
    return Fill(Tr("drive %1$s: is not mapped; remember it with 'zelresize-cli drive %1$s DIR' "
                   "or map it with --drive %1$s=DIR or ZELRESIZE_DRIVES=\"%1$s=DIR\""),
                {letter});
  }
  if (!platform::IsExistingDirectory(letter + ":\\")) {
    return Fill(Tr("drive %1$s: is mapped to %2$s, which does not exist"), {letter, *root});
  }
  return reason;
}

std::string DescribeLoadFailure(AlbumResult result) {
  switch (result) {
    // A bad name is reported the same way as a missing file.
    case AlbumResult::kBadName:
    case AlbumResult::kNoSuchFile:
      return Tr("no such file");
    case AlbumResult::kIsFolder:
      return Tr("is a folder");
    case AlbumResult::kCannotOpen:
      return Tr("the file cannot be opened");
    case AlbumResult::kNoCover:
      return Tr("the album has no picture at its cover index");
    // Every other result, including any not listed, is worded as an incomplete or foreign file.
    default:
      return Tr("not a complete Zel album or GFI index file");
  }
}

std::string DescribeSaveFailure(AlbumResult result, int systemError) {
  std::string text;
  switch (result) {
    case AlbumResult::kBadName:
      return Tr("the name is not a usable path");
    case AlbumResult::kNoSuchFile:
      return Tr("its folder does not exist");
    case AlbumResult::kIsFolder:
      return Tr("a folder has that name");
    case AlbumResult::kReadOnly:
      return Tr("the album file is read-only");
    case AlbumResult::kNotAFile:
      return Tr("a pipe, a socket or a device has that name");
    case AlbumResult::kOutOfMemory:
      return Tr("not enough memory");
    // Only these last two cases fall through, so only they get the system error in parentheses;
    // the others return their text as it is.
    case AlbumResult::kCannotOpen:
      text = Tr("the file cannot be created in its folder");
      break;
    default:
      text = Tr("writing the file failed; an album that was there is left whole");
      break;
  }
  if (systemError != 0) text = InParentheses(text, platform::SystemErrorText(systemError));
  return text;
}

std::string DescribeLoadResult(LoadResult result) {
  switch (result) {
    case LoadResult::kLoaded:
      return Tr("read");
    case LoadResult::kLoadedCutShort:
      return Tr("the file is damaged: it ends before the picture does");
    case LoadResult::kLoadedDamaged:
      return Tr(
          "the file is damaged: parts of the picture were missing or corrupt and were "
          "filled in");
    case LoadResult::kCancelled:
      return Tr("reading was stopped");
    case LoadResult::kNotThisFormat:
      return Tr("not a picture that the built-in readers or the plug-ins can read");
    case LoadResult::kCannotOpen:
      return Tr("the file cannot be opened");
    case LoadResult::kOutOfMemory:
      return Tr("not enough memory to read it");
    case LoadResult::kNoSize:
      return Tr("the file is missing");
    case LoadResult::kNoExtension:
      return Tr("the name has no extension to choose a reader by");
    case LoadResult::kCutShort:
      return Tr("the file is damaged: it ends before its pixels do");
    case LoadResult::kTooLarge:
      return Tr("the picture has more pixels than allowed (--max-megapixels)");
    case LoadResult::kOverMemoryLimit:
      return Tr(
          "the picture needs more memory than one picture may take, whatever "
          "--max-megapixels allows");
    case LoadResult::kDecoderFailure:
      // The decoder failure shares the closing wording with any value the switch does not list.
      break;
  }
  return Tr("the picture is damaged or its reader failed");
}

std::string DescribeUnreadPicture(std::string_view path, LoadResult result) {
  // The loaders say no more than that the file could not be opened.
  if (result != LoadResult::kNoSize && result != LoadResult::kCannotOpen) {
    return PathProblemOr(path, DescribeLoadResult(result));
  }
  // Only the file system's own entry kind can tell a missing file from a folder, pipe, device or
  // socket.
  switch (platform::TargetKindOf(path)) {
    case platform::EntryKind::kNothing:
      return PathProblemOr(path, Tr("the file is missing"));
    case platform::EntryKind::kFolder:
      return Tr("it is a folder, not a file");
    case platform::EntryKind::kPipe:
      return Tr("it is a pipe (FIFO), not a file");
    case platform::EntryKind::kDevice:
      return Tr("it is a device, not a file");
    case platform::EntryKind::kSocket:
      return Tr("it is a socket, not a file");
    case platform::EntryKind::kFile:
    case platform::EntryKind::kLink:
      break;
  }
  // The file is opened again to get the system's error; if it opens now, the loader's own wording
  // stays.
  const platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (file.IsOpen()) return DescribeLoadResult(result);
  return InParentheses(Tr("the file cannot be opened"),
                       platform::SystemErrorText(file.LastError()));
}

std::string DescribeWriteOutcome(const WriteOutcome& outcome) {
  std::string text;
  switch (outcome.result) {
    case WriteResult::kWritten:
      return Tr("written");
    case WriteResult::kStopped:
      return Tr("writing was stopped");
    case WriteResult::kUnsupportedPicture:
      return Tr("the format cannot hold this picture");
    case WriteResult::kOutOfMemory:
      return Tr("not enough memory to write it");
    case WriteResult::kCannotCreate:
      text = Tr("the file cannot be created");
      break;
    case WriteResult::kWriteFailed:
      text = Tr("writing the file failed");
      break;
  }
  // Only the two failures that break out reach this point, the system error after a colon:
  // "writing the file failed: " followed by the system's text.
  if (outcome.systemError != 0) text += ": " + platform::SystemErrorText(outcome.systemError);
  return text;
}

std::string DescribePictureFailure(PictureFailure failure, LoadResult loadResult,
                                   const WriteOutcome& write, std::string_view path) {
  // The read and write failures embed their detailed cause; the others are fixed sentences.
  switch (failure) {
    case PictureFailure::kNotRead:
      return Fill(Tr("could not be read: %1$s"), {DescribeUnreadPicture(path, loadResult)});
    case PictureFailure::kNotTransformed:
      return Tr("could not be turned: its pixel format is not supported");
    case PictureFailure::kUnusableSize:
      return Tr("skipped: the target size is 0 or too large");
    case PictureFailure::kOutOfMemory:
      return Tr("not enough memory to turn or resize it");
    case PictureFailure::kNotWritten:
      return Fill(Tr("could not be written: %1$s"), {DescribeWriteOutcome(write)});
    case PictureFailure::kAlreadyListed:
      return Tr("written but not listed: the album lists that file already");
    case PictureFailure::kNotListed:
      return Tr("written but not listed: the new album could not take it");
  }
  return Tr("failed");
}

// Joins the flags that are set with "; " in a fixed order (EXIF, ICC, misfitting ICC); empty when
// none is set, so the caller can leave it out.
std::string DescribeIgnoredMetadata(const IgnoredMetadata& ignored) {
  std::string said;
  for (const auto& [ignoredIt, text] :
       {std::pair{ignored.exif, Tr("its EXIF data is damaged and was ignored")},
        std::pair{ignored.icc, Tr("its ICC profile is incomplete or damaged and was not used")},
        std::pair{ignored.iccMisfit,
                  Tr("its ICC profile is for other colours than the picture's and was not "
                     "used")}}) {
    if (!ignoredIt) continue;
    said = said.empty() ? text : Fill(Tr("%1$s; %2$s"), {said, text});
  }
  return said;
}

}  // namespace zel::cli
