// Bringing pictures to the 24-bit form the rest of the image processing works on.
//
// The 24-bit images made here have a 40-byte header (no colour table), biBitCount 24,
// biCompression 0, a positive biHeight (stored upward) and biSizeImage = height * row size, and a
// pixel block of exactly biSizeImage bytes. Accepted sources: 1, 4 and 8 bits through the colour
// table (an index past the table gives black), 16 bits as 5-5-5, 24 bits, 32 bits with the
// fourth byte dropped, and 16 or 32 bits with colour masks (biCompression 3, masks after the
// first 40 header bytes). Run-length encoded pixels and damaged images (a pixel block shorter
// than the header says) are refused with 0 and left unchanged.
#pragma once

#include <cstdint>

#include "imagein/dib_image.h"

namespace zel {

// Replaces the image by the same picture in 24 bits, stored upward. A 24-bit image is left as it
// is, row order included. 0 when the image is not usable or the memory cannot be had.
[[nodiscard]] int ConvertDibTo24(DibImage& image);

// Replaces the image by a 24-bit picture of exactly width x height pixels showing the whole
// source; each new pixel is the area-weighted average of the source pixels under it. 0 when
// the size is not positive or too large, the image is not usable or memory cannot be had; the
// image is then unchanged.
[[nodiscard]] int ScaleDibTo24(DibImage& image, std::int32_t width, std::int32_t height);

// An independent copy of a 24-bit image: the first 40 header bytes (no colour table) and the
// pixel rows. 0, with `copy` left empty, when the image is not usable or memory cannot be had.
[[nodiscard]] int DuplicateDib(const DibImage& source, DibImage& copy);

}  // namespace zel
