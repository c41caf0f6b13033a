// How an album load or save ended, so that whoever shows it to a person can say why.
#pragma once

#include <string_view>

namespace zel {

enum class AlbumResult {
  kDone,         // read whole, or written whole
  kBadName,      // the name has no full path of at most 259 bytes, or a save has no name
  kNoSuchFile,   // nothing exists by that name
  kIsFolder,     // the name is a folder
  kReadOnly,     // a save found the album file read-only and left it as it was
  kNotAFile,     // a save found a pipe, a socket or a device under the name and left it alone
  kCannotOpen,   // it exists but cannot be opened, or the new file cannot be created
  kNotAnAlbum,   // neither a GFI index file nor a Zel file (magic or header marker)
  kCut,          // the file ends before its end marker
  kDamaged,      // a parameter was refused (its message went to the notifier) or has no record
  kOutOfMemory,  // memory ran out (a load then leaves the album empty)
  kWriteFailed,  // a write failed; an album that was there is left whole
  kNoCover,      // the album has no item at its cover index (the title reader's cover request)
};

// Why a file that exists or not could not be opened for reading: kNoSuchFile, kIsFolder or
// kCannotOpen, by what stands under its name.
AlbumResult WhyNotOpened(std::string_view fileName);

}  // namespace zel
