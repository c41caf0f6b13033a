// Checks shared by the routines that work on whole DibImages. Pictures come from files and
// plug-ins, so a header is never trusted to match its pixel block.
#pragma once

#include <cstdint>

#include "imagein/dib_image.h"

namespace zel::detail {

// Whether the header block holds a full header and the pixel block every row the header
// describes: width at least 1, a height other than 0, a known bit count, and
// |height| * row size bytes present.
inline bool DibBlocksConsistent(const DibImage& image) {
  if (image.header.size() < sizeof(BitmapInfoHeader) || image.pixels.empty()) return false;
  const BitmapInfoHeader& h = image.info();
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  if (h.biBitCount == 0 || h.biBitCount > 64) return false;
  const std::uint64_t rows = image.absHeight();
  const std::uint64_t rowBytes = image.rowBytes();
  return rowBytes != 0 && rows <= image.pixels.size() / rowBytes;
}

}  // namespace zel::detail
