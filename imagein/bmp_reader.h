// The built-in reader for Windows bitmap files. The file's header, colour table and pixel rows are
// copied as they are: depth, row order (sign of the height) and colour table are the file's.
//
// Every size taken from the file is checked before it is used. Refused as not this format:
// a wrong signature, an info header shorter than 40 bytes (the OS/2 form), a header LayoutOf
// refuses for its width (below 1) or height (0), a depth other than 1, 4, 8, 16, 24 or 32, and
// run-length or other compressed pixels. A picture whose pixels would pass kMaxDibBytes or the
// caller's pixel limit is refused as too large. 16- and 32-bit files whose
// bit-field masks are the plain ones (5-5-5 and 8-8-8) are taken as uncompressed; other masks are
// refused, because the image carries no masks and every consumer reads those depths in the plain
// layout. Longer info headers (108 and 124 bytes) are accepted: the first 40 bytes are kept with a
// size field of 40, and the colour table is read from behind the whole stored header.
//
// Each reader takes the file's bytes from a ByteSource (an open file, or memory); the path forms
// open the file once and read it through one.
#pragma once

#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/load_result.h"
#include "imagein/picture_info.h"
#include "platform/byte_stream.h"

namespace zel {

// kLoaded with `image` filled; otherwise `image` stays empty: kNotThisFormat for a file this
// reader cannot take (see above), kTooLarge for more than `maxPixels` pixels, kOverMemoryLimit for
// pixels that do not fit in kMaxDibBytes, kCutShort for a
// file that ends before its pixel rows do, kOutOfMemory; the path form also kCannotOpen. The size
// and the length are checked before anything is allocated for the picture.
LoadResult ReadBmpFile(ByteSource& source, DibImage& image,
                       std::uint64_t maxPixels = kDefaultMaxPixels);
LoadResult ReadBmpFile(std::string_view path, DibImage& image,
                       std::uint64_t maxPixels = kDefaultMaxPixels);

// Reads the headers only: 1 with the record filled (height with its sign, densities, depth); 0
// when the file cannot be opened, the headers cannot be read, the planes field is not 1 or the
// info header is shorter than 40 bytes. Does not test the "BM" signature.
[[nodiscard]] int ReadBmpInfo(ByteSource& source, PictureInfoRecord& record);
[[nodiscard]] int ReadBmpInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
