// Writes a picture as a Windows bitmap file: the 14-byte file header, the 40-byte info header,
// the full colour table below 16 bits (2^depth entries whatever biClrUsed says) and the rows,
// always stored upward (lowest line first).
#pragma once

#include <cstdint>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/progress.h"
#include "imageout/write_result.h"

namespace zel {

// Writes `picture` (only read). The header is written as given except that the height is made
// positive and the size field reads 40. The progress function is not used: a bitmap is written in
// one go. kUnsupportedPicture (no file) when the picture is malformed or too large for the file's
// 32-bit size field; kOutOfMemory (no file) when a picture stored downward finds no memory to
// turn its rows round on their way out.
WriteOutcome WriteBmpFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                          const DibImage& picture);

}  // namespace zel
