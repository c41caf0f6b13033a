// Lanczos-3 resampling, the engine's fourth method: a windowed sinc (three lobes) whose support
// widens with the reduction, so that a strong downscale weighs every source pixel under an output
// pixel instead of sampling a few, and fine patterns do not turn into moire.
//
//   - Positions are those of the other methods: output index i is centred on source position
//     (i + 0.5) * scale - 0.5. The kernel spans 3 * max(1, source size / destination size) source
//     pixels on either side; pixels beyond an edge repeat the edge pixel.
//   - Weights are computed once per output column and row, normalised to sum 1 and held in fixed
//     point; the arithmetic is integer, so the bytes do not depend on the machine, the vector
//     width or the number of threads.
//   - Each output row is the vertical pass over the source lines under it (full source width),
//     then the horizontal pass over that one line. A row needs nothing from its neighbours, so
//     rows split between threads cost nothing twice, and the working memory is a few source lines
//     per thread however strong the reduction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imageproc/row_engine.h"

namespace zel::detail {

// Weights are fixed-point numbers with this many fraction bits; the weights of one output index
// add up to exactly 1 << kLanczosWeightBits, so a flat picture stays exactly flat.
inline constexpr int kLanczosWeightBits = 14;

// The weights of one axis. Output index i takes the source pixels first[i] .. first[i] + count[i] -
// 1 with weights[i * taps ...]; the weights past count[i] are 0. Every index is inside the picture.
struct Lanczos3Axis {
  std::vector<std::int32_t> first;
  std::vector<std::int32_t> count;
  std::vector<std::int16_t> weights;
  std::int32_t taps = 0;  // the widest window rounded up to a multiple of 8; 0 without outputs
};

// Throws std::bad_alloc. sourceSize is at least 1; destSize at least 0.
Lanczos3Axis BuildLanczos3Axis(std::int32_t sourceSize, std::int32_t destSize);

struct Lanczos3Tables {
  Lanczos3Axis columns;
  Lanczos3Axis rows;
};

// The tables of one resampling, built once and read by every engine. Throws std::bad_alloc.
std::shared_ptr<const Lanczos3Tables> BuildLanczos3Tables(const SourcePicture& source,
                                                          std::int32_t destWidth,
                                                          std::int32_t destHeight);

// An engine with its own working memory. Throws std::bad_alloc.
std::unique_ptr<RowEngine> MakeLanczos3Engine(const SourcePicture& source,
                                              const DestinationRows& dest,
                                              std::shared_ptr<const Lanczos3Tables> tables);

}  // namespace zel::detail
