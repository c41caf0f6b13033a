// Knobs of the resampling engine that only its tests and benchmarks turn.
#pragma once

#include <cstdint>

#include "imageproc/resample.h"

namespace zel::detail {

// Destination columns are processed in strips of at most this many columns, so the engine's
// working memory stays bounded (a few MB) however wide the picture is.
inline constexpr std::int32_t kResampleStripColumns = 1 << 16;

// ResampleDib with a chosen strip width (at least 1), so that the tests can drive the path that
// wide pictures take on small ones.
int ResampleDibInStrips(const BitmapInfoHeader& sourceHeader, const std::uint8_t* sourcePixels,
                        const BitmapInfoHeader& destHeader, std::uint8_t* destPixels, int method,
                        ProgressCallback progress, std::intptr_t userData,
                        std::int32_t stripColumns);

}  // namespace zel::detail
