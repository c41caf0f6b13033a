// The shape of a picture handed to the writers, checked against its blocks, so that no writer
// reads past a block whatever header a plug-in or a caller produced.
#pragma once

#include <cstdint>

#include "imagein/dib_image.h"

namespace zel {

struct PictureLayout {
  std::uint32_t width = 0;
  std::uint32_t rows = 0;  // |biHeight|
  std::uint64_t rowBytes = 0;
  std::uint64_t imageBytes = 0;
  std::uint32_t colorEntries = 0;  // 2^bitCount below 16 bits
};

// False when the header block is shorter than its 40 bytes, the width is below 1, the height is 0
// or INT32_MIN, the depth is not 1 ... 32, or the pixel block holds fewer than rows x rowBytes.
bool MeasurePicture(const DibImage& picture, PictureLayout& layout);

}  // namespace zel
