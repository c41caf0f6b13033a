// Writes a picture as a PNG file through libpng: 8-bit RGB, top row first, with the picture's
// density as its physical size when it has one.
#pragma once

#include <cstdint>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/progress.h"
#include "imageout/write_result.h"

namespace zel {

// zlib's levels: 0 stores the rows uncompressed (fastest), 9 makes the smallest file.
inline constexpr int kPngFastest = 0;
inline constexpr int kPngSmallest = 9;
inline constexpr int kPngDefaultCompression = 6;

// Writes `picture` (only read; 1, 4, 8 or 24 bits) at `compression` (0 to 9). The progress function
// is asked before each row; a stop leaves no file. kUnsupportedPicture (no file) for another depth
// or a malformed picture.
WriteOutcome WritePngFile(std::string_view path, int compression, ProgressCallback progress,
                          std::intptr_t userData, const DibImage& picture);

}  // namespace zel
