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

// Writes `privateCopy`, whose pixel rows it may reverse: callers go through WritePictureFile,
// which hands over a copy. The header is written as given except that the height is made
// positive and the size field reads 40. The progress function is not used: a bitmap is written in
// one go. kUnsupportedPicture (no file) when the picture is malformed or too large for the file's
// 32-bit size field; a failed write leaves the partly written file.
WriteOutcome WriteBmpFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                          DibImage& privateCopy);

// Swaps the rows of the pixel block in place, first with last and so on; the header is not
// changed. 1; 0 (nothing done) when the picture is malformed.
[[nodiscard]] int ReverseRowOrder(DibImage& picture);

}  // namespace zel
