// CMYK pages of 16 bits a sample, which libtiff's RGBA reading does not take: read here a strip
// or a tile at a time and made RGB as that reading makes CMYK of 8 bits.
#pragma once

#include <tiffio.h>

#include "common/spi_support.h"

namespace zeltiff {

// True for a page of four 16-bit samples a pixel, cyan, magenta, yellow and black, interleaved.
bool IsDeepCmyk(TIFF* tiff);

// Reads such a page into `picture`, a 24-bit top-down picture of its size, obeying the page's
// orientation as libtiff's RGBA reading does for a page asked for top row first.
int ReadDeepCmyk(TIFF* tiff, zelspi::Picture* picture, ZelSpiProgress progress,
                 std::intptr_t userData);

}  // namespace zeltiff
