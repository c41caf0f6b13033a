#include "cli/text_output.h"

#include <iostream>

#include "platform/host.h"

namespace zel::cli {

std::string ForDisplay(std::string_view programText) {
  return platform::Cp932ToUtf8Lossy(programText);
}

std::string FromArgument(std::string_view argument) { return platform::Utf8ToCp932Lossy(argument); }

void PrintError(std::string_view message) {
  std::cerr << "zelresize-cli: " << message << '\n' << std::flush;
}

void AlbumMessages::ShowError(std::string_view caption, std::string_view text) {
  if (first_.empty()) first_ = ForDisplay(caption) + ": " + ForDisplay(text);
}

std::string WithAlbumMessage(std::string what, const AlbumMessages& messages) {
  if (!messages.First().empty()) what += " (" + messages.First() + ")";
  return what;
}

std::string DescribeLoadFailure(AlbumResult result) {
  switch (result) {
    case AlbumResult::kBadName:
    case AlbumResult::kNoSuchFile:
      return "no such file";
    case AlbumResult::kIsFolder:
      return "is a folder";
    case AlbumResult::kCannotOpen:
      return "the file cannot be opened";
    case AlbumResult::kNoCover:
      return "the album has no picture at its cover index";
    default:
      return "not a complete Zel album or GFI index file";
  }
}

std::string DescribeSaveFailure(AlbumResult result, int systemError) {
  std::string text;
  switch (result) {
    case AlbumResult::kBadName:
      return "the name is not a usable path";
    case AlbumResult::kNoSuchFile:
      return "its folder does not exist";
    case AlbumResult::kIsFolder:
      return "a folder has that name";
    case AlbumResult::kReadOnly:
      return "the album file is read-only";
    case AlbumResult::kOutOfMemory:
      return "not enough memory";
    case AlbumResult::kCannotOpen:
      text = "the file cannot be created in its folder";
      break;
    default:
      text = "writing the file failed; an album that was there is left whole";
      break;
  }
  if (systemError != 0) text += " (" + platform::SystemErrorText(systemError) + ")";
  return text;
}

std::string DescribeLoadResult(LoadResult result) {
  switch (result) {
    case LoadResult::kLoaded:
      return "read";
    case LoadResult::kLoadedCutShort:
      return "the file is damaged: it ends before the picture does";
    case LoadResult::kCancelled:
      return "reading was stopped";
    case LoadResult::kNotThisFormat:
      return "not a picture that the built-in readers or the plug-ins can read";
    case LoadResult::kCannotOpen:
      return "the file cannot be opened";
    case LoadResult::kOutOfMemory:
      return "not enough memory to read it";
    case LoadResult::kNoSize:
      return "the file is missing";
    case LoadResult::kNoExtension:
      return "the name has no extension to choose a reader by";
    case LoadResult::kCutShort:
      return "the file is damaged: it ends before its pixels do";
    case LoadResult::kTooLarge:
      return "the picture has more pixels than allowed (--max-megapixels)";
    case LoadResult::kDecoderFailure:
      break;
  }
  return "the picture is damaged or its reader failed";
}

std::string DescribeWriteOutcome(const WriteOutcome& outcome) {
  std::string text;
  switch (outcome.result) {
    case WriteResult::kWritten:
      return "written";
    case WriteResult::kStopped:
      return "writing was stopped";
    case WriteResult::kUnsupportedPicture:
      return "the format cannot hold this picture";
    case WriteResult::kOutOfMemory:
      return "not enough memory to write it";
    case WriteResult::kCannotCreate:
      text = "the file cannot be created";
      break;
    case WriteResult::kWriteFailed:
      text = "writing the file failed";
      break;
  }
  if (outcome.systemError != 0) text += ": " + platform::SystemErrorText(outcome.systemError);
  return text;
}

std::string DescribePictureFailure(PictureFailure failure, LoadResult loadResult,
                                   const WriteOutcome& write) {
  switch (failure) {
    case PictureFailure::kNotRead:
      return "could not be read: " + DescribeLoadResult(loadResult);
    case PictureFailure::kNotTransformed:
      return "could not be turned: its pixel format is not supported";
    case PictureFailure::kUnusableSize:
      return "skipped: the target size is 0 or too large";
    case PictureFailure::kOutOfMemory:
      return "not enough memory to turn or resize it";
    case PictureFailure::kNotWritten:
      return "could not be written: " + DescribeWriteOutcome(write);
    case PictureFailure::kAlreadyListed:
      return "written but not listed: the album lists that file already";
    case PictureFailure::kNotListed:
      return "written but not listed: the new album could not take it";
  }
  return "failed";
}

}  // namespace zel::cli
