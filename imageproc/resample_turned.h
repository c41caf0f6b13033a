// Resampling a picture turned a quarter while its lines arrive, without holding it whole. It is
// made by the engine of imageproc/resample.cpp, whose bytes it gives.
#pragma once

#include <cstdint>

#include "imageproc/resample.h"

namespace zel {

// The picture the lines make (top line first), turned a quarter by a code of
// imageproc/transform.h (clockwise, anticlockwise, transpose or transverse), resampled exactly as
// ResampleDib resamples the turned picture, with the same stop. The destination, as ResampleDib's,
// is made a band of its columns at a time as the lines arrive, so that only the lines one band
// reads are held. `put` is not used; the progress function counts bands. kRefused also for
// another code, or lines that come lowest first.
[[nodiscard]] StreamResult ResampleTurnedLines(const LineStream& stream, int turnCode,
                                               std::int32_t destWidth, std::int32_t destHeight,
                                               std::uint8_t* destPixels, int method,
                                               ProgressCallback progress, std::intptr_t userData);

}  // namespace zel
