// Why a picture file was or was not written.
#pragma once

namespace zel {

enum class WriteResult {
  kWritten,             // the whole file is on disk
  kStopped,             // the progress function asked to stop; the file is incomplete
  kUnsupportedPicture,  // a depth the format cannot hold, or a malformed picture; no file
  kOutOfMemory,         // the private copy could not be made; no file
  kCannotCreate,        // the file could not be created
  kWriteFailed,         // writing failed part way (a full disk, a folder that went away)
};

}  // namespace zel
