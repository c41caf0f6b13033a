// Knobs of the resampling engine that only its tests and benchmarks turn.
#pragma once

#include <cstdint>

#include "imageproc/resample.h"

namespace zel::detail {

// Destination columns are processed in strips of at most this many columns, so the engine's
// working memory stays bounded (a few MB) however wide the picture is.
inline constexpr std::int32_t kResampleStripColumns = 1 << 16;

// Pictures of at least this many destination pixels are computed on several threads.
inline constexpr std::int64_t kThreadedPixels = std::int64_t{1} << 18;

// ResampleLines makes rows in batches of at most this many, between which it reads more lines.
inline constexpr std::int32_t kStreamBatchRows = 32;

// ResampleTurnedLines makes the destination in bands of this many columns.
inline constexpr std::int32_t kTurnedBandColumns = 64;

struct ResampleTuning {
  // Destination columns per strip, at least 1.
  std::int32_t stripColumns = kResampleStripColumns;
  // Threads computing rows; 0 chooses: one for small pictures, else one per processor (up to 8).
  int threads = 0;
  // ResampleLines: rows made per batch at most, at least 1. The source lines they span are held.
  std::int32_t batchRows = kStreamBatchRows;
  // ResampleTurnedLines: destination columns per band, at least 1.
  std::int32_t bandColumns = kTurnedBandColumns;
  // Cubic: the columns whose taps are neighbours are filtered where they lie, where the processor
  // can; else every column's taps are gathered first, as on processors that cannot.
  bool tapsInPlace = true;
};

// ResampleDib with chosen strips and threads, so that the tests can drive the paths that wide
// and large pictures take on small ones, and the benchmark can measure one thread.
[[nodiscard]] int ResampleDibTuned(const BitmapInfoHeader& sourceHeader,
                                   const std::uint8_t* sourcePixels,
                                   const BitmapInfoHeader& destHeader, std::uint8_t* destPixels,
                                   int method, ProgressCallback progress, std::intptr_t userData,
                                   const ResampleTuning& tuning);
[[nodiscard]] StreamResult ResampleLinesTuned(const LineStream& stream, std::int32_t destWidth,
                                              std::int32_t destHeight, int method,
                                              ProgressCallback progress, std::intptr_t userData,
                                              const ResampleTuning& tuning);

[[nodiscard]] StreamResult ResampleTurnedLinesTuned(const LineStream& stream, int turnCode,
                                                    std::int32_t destWidth, std::int32_t destHeight,
                                                    std::uint8_t* destPixels, int method,
                                                    ProgressCallback progress,
                                                    std::intptr_t userData,
                                                    const ResampleTuning& tuning);

}  // namespace zel::detail
