// The one entry the batch job writes pictures through: by format name, on a private copy of the
// picture, so that the writers may reorder rows without touching the caller's picture.
#pragma once

#include <cstdint>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/progress.h"

namespace zel {

// formatName "JPG" or "BMP", letter case ignored. The picture is only read. Returns the chosen
// writer's result (1 written, 0 not); 0 without a file for another name, a malformed picture, or
// when the copy cannot be made.
int WritePictureFile(std::string_view formatName, std::string_view path, ProgressCallback progress,
                     std::intptr_t userData, const DibImage& picture);

}  // namespace zel
