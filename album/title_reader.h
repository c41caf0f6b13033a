// The quick album reader of the open-album dialog and the thumbnail cache: the title and the
// cover picture of an album file, without building a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "album/album_result.h"

namespace zel {

// Reads the title and/or the cover picture's full path of the album `fileName`.
//
// - coverPath: receives the cover picture's full path; null when the cover is not wanted.
// - title, titleCapacity: receive the title cut to titleCapacity - 1 bytes (the capacity counts
//   the terminating zero of the stored form, so capacity 3 gives two bytes). The title is made
//   empty first; null or capacity 0 when the title is not wanted.
// - coverTransform: receives the cover item's TransformCode (0 when it stores none) along with
//   the cover path; null when it is not wanted. Asked for, the cover's whole item is read, so a
//   file cut inside it gives kCut.
//
// kDone when what was asked for was found: without a cover request, as soon as the header of a
// Zel file has been read (or for any readable file of 16 bytes or more that is not a Zel file: its
// title is empty); with a cover request, only when the cover item's picture path was read (for a
// file that is not a Zel file, the GFI cover reader decides). Otherwise why not: kBadName,
// kNoSuchFile, kIsFolder, kCannotOpen for the file itself; kNotAnAlbum for a file that is neither
// a Zel album nor (when the cover is asked for) a GFI index file with a cover; kCut when the file
// ends before what was asked for; kDamaged for an item that cannot be sound; kNoCover when the
// album has no item at its cover index.
//
// Items before the cover are skipped by their size words, so the cost does not grow with the
// number of items after the cover.
[[nodiscard]] AlbumResult ReadZelTitle(std::string_view fileName, std::string* coverPath,
                                       std::string* title, std::size_t titleCapacity,
                                       std::int32_t* coverTransform = nullptr);

}  // namespace zel
