// Writes a picture as a WebP file through libwebp: lossy at a quality, or lossless.
#pragma once

#include <cstdint>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/progress.h"
#include "imageout/write_result.h"

namespace zel {

struct WebpWriteOptions {
  int quality = 80;       // percent, for lossy files
  bool lossless = false;  // every pixel kept exactly; the quality then sets the effort
};

// The largest width and height a WebP file holds.
inline constexpr int kWebpMaxSide = 16383;

// Writes `picture` (only read; 1, 4, 8 or 24 bits). The progress function hears libwebp's percent
// done, and a stop leaves no file. kUnsupportedPicture (no file) for another depth, a malformed
// picture or a side over kWebpMaxSide; kOutOfMemory (no file) when libwebp finds no memory.
WriteOutcome WriteWebpFile(std::string_view path, const WebpWriteOptions& options,
                           ProgressCallback progress, std::intptr_t userData,
                           const DibImage& picture);

}  // namespace zel
