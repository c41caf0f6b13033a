// The row loops of nearest neighbour, bilinear and cubic convolution: each runs over contiguous
// arrays with the same operations in every element, so the compiler vectorises them without
// changing a single result. Floating-point operations and their order are those of the per-pixel
// formulas. Every value they are given is finite (bytes, fractions in 0..1, values limited to
// 0..255), which lets the limits to 0..255 be the processor's own min and max.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel::detail {

// Copies the 3 bytes at line + offsets[j] to out + 3 j, for from <= j < to. Offsets below
// `wordSafe` may be read as 4 bytes (the fourth still inside the line) and are below 2^31. No byte
// outside out + 3 from .. out + 3 to is written.
void GatherPixels(const std::uint8_t* line, const std::uint32_t* offsets, std::int32_t from,
                  std::int32_t to, std::int32_t wordSafe, std::uint8_t* out);

// GatherPixels of two taps whose pixels are neighbours: for from <= j < to, second[j] is
// first[j] + 3, and the 8 bytes at line + first[j] are inside the line, below 2^31.
void GatherPixelPairs(const std::uint8_t* line, const std::uint32_t* first,
                      const std::uint32_t* second, std::int32_t from, std::int32_t to,
                      std::uint8_t* firstOut, std::uint8_t* secondOut);

// The pixel pairs that follow each other from `pixels` on: for 0 <= m < pairs, the 3 bytes at
// pixels + 6 m to firstOut + 3 m and the 3 bytes at pixels + 6 m + 3 to secondOut + 3 m. Reads
// no byte past pixels + 6 pairs.
void GatherAdjacentPairs(const std::uint8_t* pixels, std::int32_t pairs, std::uint8_t* firstOut,
                         std::uint8_t* secondOut);

// One bilinear output row:
//   c = S01 (1 - fx) fy + S10 (1 - fy) fx + S11 fy fx + S00 ((1 - fx) (1 - fy)),
// each product taken left to right and the terms summed in this order. Samples come as doubles
// (lines that several rows use, widened once) or as bytes (lines that one row uses).
void BilinearKernel(const double* s00, const double* s10, const double* s01, const double* s11,
                    const double* fx, const double* omfx, double fy, std::size_t values,
                    std::uint8_t* out);
void BilinearKernel(const std::uint8_t* s00, const std::uint8_t* s10, const std::uint8_t* s01,
                    const std::uint8_t* s11, const double* fx, const double* omfx, double fy,
                    std::size_t values, std::uint8_t* out);

// Bytes to doubles, for samples that several output rows use.
void WidenKernel(const std::uint8_t* in, std::size_t values, double* out);

// The horizontal cubic pass over gathered samples p0..p3 (integer differences), limited to 0..255.
void CubicHorizontalKernel(const std::uint8_t* q0, const std::uint8_t* q1, const std::uint8_t* q2,
                           const std::uint8_t* q3, const double* fx, std::size_t values, double* r);

// CubicHorizontalKernel of columns from .. to - 1 whose four taps are neighbours, read where they
// lie instead of gathered first: the 12 bytes of column j's taps start at line + first[j], and the
// 16 bytes there are inside the line. fx and r are per column and channel, as there; no value of r
// outside 3 from .. 3 to is written. Answers where it stopped: on processors without AVX2 it does
// nothing, and the columns are left to the gathering path.
std::int32_t CubicNeighbourTapsKernel(const std::uint8_t* line, const std::uint32_t* first,
                                      std::int32_t from, std::int32_t to, const double* fx,
                                      double* r);

// CubicHorizontalKernel where every fraction is a multiple of 1/64, given as t64 = 64 fx: in
// integers, to the same values.
void CubicGridHorizontalKernel(const std::uint8_t* q0, const std::uint8_t* q1,
                               const std::uint8_t* q2, const std::uint8_t* q3,
                               const std::uint8_t* t64, std::size_t values, double* r);

// The vertical cubic pass over four limited lines (differences in floating point), stored.
void CubicVerticalKernel(const double* r0, const double* r1, const double* r2, const double* r3,
                         double t, std::size_t values, std::uint8_t* out);

// The two cubic passes where every position lies midway (t = 1/2), in integers: the horizontal
// pass gives 8 v = 5 (p1 + p2) - (p0 + p3), limited to 0..8 x 255, exactly the double pass's
// value in eighths; the vertical pass combines four such lines into 64 v the same way and stores
// (64 v limited to 0..64 x 255, plus 32) / 64, the byte the double pass stores.
void CubicMidwayHorizontalKernel(const std::uint8_t* q0, const std::uint8_t* q1,
                                 const std::uint8_t* q2, const std::uint8_t* q3, std::size_t values,
                                 std::int16_t* eighths);
void CubicMidwayVerticalKernel(const std::int16_t* r0, const std::int16_t* r1,
                               const std::int16_t* r2, const std::int16_t* r3, std::size_t values,
                               std::uint8_t* out);

}  // namespace zel::detail
