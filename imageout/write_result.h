// Why a picture file was or was not written.
#pragma once

namespace zel {

enum class WriteResult {
  kWritten,             // the whole file is on disk
  kStopped,             // the progress function asked to stop
  kUnsupportedPicture,  // a depth the format cannot hold, or a malformed picture; no file
  kOutOfMemory,         // the writer's own buffer could not be had; no file
  kCannotCreate,        // the file could not be created
  kWriteFailed,         // writing failed part way (a full disk, a folder that went away)
};
// Whatever the result, no file is ever incomplete under the picture's name: a picture is written
// under a temporary name and renamed when whole, so a failed or stopped write leaves whatever
// stood under the name before.

// What a writer answers: the result, and for kCannotCreate and kWriteFailed the system's error
// number when the system gave one (platform::SystemErrorText words it: "No space left on
// device", "Read-only file system", "Permission denied").
struct [[nodiscard]] WriteOutcome {
  // A result without a system error converts, so that writers may answer the result alone.
  WriteOutcome(WriteResult result = WriteResult::kWritten, int systemError = 0)
      : result(result), systemError(systemError) {}

  WriteResult result;
  int systemError;

  friend bool operator==(const WriteOutcome& outcome, WriteResult result) {
    return outcome.result == result;
  }
};

}  // namespace zel
