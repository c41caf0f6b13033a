// Writes a picture as a baseline JPEG file: 24-bit pictures in colour, 8-bit pictures in grey
// (the pixel values are the grey levels, whatever colour table the picture has). Quality and
// smoothing go to the codec unchanged: it takes qualities below 1 as 1 and above 100 as 100.
//
// The options are held per thread, so that writes on two threads do not disturb each other; on
// every thread they start at quality 80 and smoothing 0.
//
// A codec failure while writing (a full disk, a folder that went away) does not end the process:
// the codec's message goes to the standard error stream and the writer answers 0.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"

namespace zel {

struct JpegWriteOptions {
  int quality = 80;
  int smoothing = 0;
};

// Stores the options for this thread's following writes. Always 1.
int SetJpegWriteOptions(int quality, int smoothingFactor);
JpegWriteOptions GetJpegWriteOptions();

// Writes `privateCopy` with this thread's options; its pixel rows may be reversed, so callers go
// through WritePictureFile, which hands over a copy. A null progress function never stops.
// 1 when the whole picture was written; 0 when the depth is not 8 or 24 or the picture is
// malformed (no file is made), the file cannot be created ("can't open" and the path on the
// standard error stream), the codec failed, or the progress function asked to stop (the file
// stays, incomplete).
int WriteJpegFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                  DibImage& privateCopy);

// Compresses rows that lie top line first, each ((bitDepth x width + 31) / 32) x 4 bytes, as the
// record describes them (width, height, bitDepth 8 or 24). The progress function is asked with
// (row, height) before every row; a non-zero answer stops before that row is written and leaves
// the file as far as the codec had written it out, without its end marker. Results as
// WriteJpegFile; 0 without a file when `pixels` is shorter than the rows.
int CompressJpegRows(std::string_view path, int quality, int smoothingFactor,
                     std::span<const std::uint8_t> pixels, const PictureInfoRecord& picture,
                     ProgressCallback progress, std::intptr_t userData);

}  // namespace zel
