#include "cli/text_output.h"

#include <iostream>

#include "imagein/loader_error.h"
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
    default:
      return "not a complete Zel album or GFI index file";
  }
}

std::string DescribeUnreadable(std::string_view programPath) {
  const std::uint32_t attributes = platform::GetAttributes(programPath);
  if (attributes == platform::kInvalidAttributes)
    return DescribeLoadFailure(AlbumResult::kNoSuchFile);
  if ((attributes & platform::kAttrDirectory) != 0)
    return DescribeLoadFailure(AlbumResult::kIsFolder);
  return DescribeLoadFailure(AlbumResult::kNotAnAlbum);
}

std::string DescribeLoaderError(int loaderError) {
  switch (loaderError) {
    case kLoaderCancelled:
      return "reading was stopped";
    case kLoaderNotThisFormat:
      return "not a picture that the built-in readers or the plug-ins can read";
    case kLoaderCannotOpen:
      return "the file cannot be opened";
    case kLoaderOutOfMemory:
      return "not enough memory to read it";
    case kLoaderNoSize:
      return "the file is missing";
    case kLoaderNoExtension:
      return "the name has no extension to choose a reader by";
    default:
      return "the picture is damaged or its reader failed";
  }
}

namespace {

std::string DescribeWriteResult(WriteResult result) {
  switch (result) {
    case WriteResult::kWritten:
      return "written";
    case WriteResult::kStopped:
      return "writing was stopped";
    case WriteResult::kUnsupportedPicture:
      return "the format cannot hold this picture";
    case WriteResult::kOutOfMemory:
      return "not enough memory to write it";
    case WriteResult::kCannotCreate:
      return "the file cannot be created";
    case WriteResult::kWriteFailed:
      return "writing the file failed (is the disk full?)";
  }
  return "failed";
}

}  // namespace

std::string DescribePictureFailure(PictureFailure failure, int loaderError,
                                   WriteResult writeResult) {
  switch (failure) {
    case PictureFailure::kNotRead:
      return "could not be read: " + DescribeLoaderError(loaderError);
    case PictureFailure::kNotTransformed:
      return "could not be turned: its pixel format is not supported";
    case PictureFailure::kUnusableSize:
      return "skipped: the target size is 0 or too large";
    case PictureFailure::kOutOfMemory:
      return "not enough memory to turn or resize it";
    case PictureFailure::kNotWritten:
      return "could not be written: " + DescribeWriteResult(writeResult);
    case PictureFailure::kAlreadyListed:
      return "written but not listed: the album lists that file already";
    case PictureFailure::kNotListed:
      return "written but not listed: the new album could not take it";
  }
  return "failed";
}

}  // namespace zel::cli
