// The one entry pictures are written through, by format. The caller's picture is only read: the
// writers take its rows in the order their format stores them, whichever way they lie in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/progress.h"
#include "imageout/jpeg_writer.h"
#include "imageout/write_result.h"

namespace zel {

// The formats pictures are written in, in the order of the format choice the user is offered.
enum class OutputFormat : int { kJpeg = 0, kBmp = 1 };

// Writes `picture` to `path` as `format`; `jpeg` and `markers` are used for JPEG files only.
// kUnsupportedPicture leaves no file behind; see the writers for the rest.
WriteOutcome WritePictureFile(OutputFormat format, std::string_view path, ProgressCallback progress,
                              std::intptr_t userData, const DibImage& picture,
                              const JpegWriteOptions& jpeg = {},
                              std::span<const jpeg::Marker> markers = {});

}  // namespace zel
