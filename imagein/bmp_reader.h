// The built-in reader for Windows bitmap files. The file's header, colour table and pixel rows are
// copied as they are: depth, row order (sign of the height) and colour table are the file's.
//
// Every size taken from the file is checked before it is used. Refused with LoaderError 2:
// a wrong signature, an info header shorter than 40 bytes (the OS/2 form), a header LayoutOf
// refuses (width below 1, height 0, a pixel block beyond kMaxDibBytes), a depth other than 1, 4,
// 8, 16, 24 or 32, and run-length or other compressed pixels. 16- and 32-bit files whose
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
#include "imagein/picture_info.h"
#include "platform/byte_stream.h"

namespace zel {

// 1 with `image` filled; 0 with `image` empty and LoaderError set: 2 not a BMP this reader can
// take (see above), 4 out of memory; the path form also 3, the file cannot be opened. A file that
// ends before its pixel data is complete still gives 1: the missing bytes are zero.
[[nodiscard]] int ReadBmpFile(ByteSource& source, DibImage& image);
[[nodiscard]] int ReadBmpFile(std::string_view path, DibImage& image);

// Reads the headers only: 1 with the record filled (height with its sign, densities, depth); 0
// when the file cannot be opened, the headers cannot be read, the planes field is not 1 or the
// info header is shorter than 40 bytes. Does not test the "BM" signature; sets no LoaderError.
[[nodiscard]] int ReadBmpInfo(ByteSource& source, PictureInfoRecord& record);
[[nodiscard]] int ReadBmpInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
