// The resampling formulas written out pixel by pixel, exactly as they are defined: positions and
// weights recomputed for every pixel, every sample read through FetchClampedPixel. Slow on
// purpose; the engine must give the same bytes.
#pragma once

#include <cstdint>

#include "imagein/dib_image.h"
#include "imagein/progress.h"

namespace zel::testing {

int ReferenceResample(const BitmapInfoHeader& sourceHeader, const std::uint8_t* sourcePixels,
                      const BitmapInfoHeader& destHeader, std::uint8_t* destPixels, int method,
                      ProgressCallback progress, std::intptr_t userData);

}  // namespace zel::testing
