#include "imageproc/resample_kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "imageproc/row_engine.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZEL_GATHER_X86 1
#endif

namespace zel::detail {
namespace {

// 255 or more gives 255, 0 or less gives 0.
inline double LimitChannel(double v) {
  const double atLeastZero = v > 0.0 ? v : 0.0;
  return atLeastZero < 255.0 ? atLeastZero : 255.0;
}

inline std::uint8_t StoreChannel(double limited) {
  return static_cast<std::uint8_t>(static_cast<int>(limited + 0.5));
}

template <typename Sample>
inline void BilinearBody(const Sample* __restrict s00, const Sample* __restrict s10,
                         const Sample* __restrict s01, const Sample* __restrict s11,
                         const double* __restrict fx, const double* __restrict omfx, double fy,
                         std::size_t values, std::uint8_t* __restrict out) {
  const double omfy = 1.0 - fy;
  for (std::size_t k = 0; k < values; ++k) {
    const double c = s01[k] * omfx[k] * fy + s10[k] * omfy * fx[k] + s11[k] * fy * fx[k] +
                     s00[k] * (omfx[k] * omfy);
    out[k] = StoreChannel(LimitChannel(c));
  }
}

void GatherPixelsScalar(const std::uint8_t* line, const std::uint32_t* offsets, std::int32_t from,
                        std::int32_t to, std::int32_t wordSafe, std::uint8_t* out) {
  std::int32_t j = from;
  // A pixel moved as a 4-byte word spills one byte onto the next pixel, which is written next.
  for (; j < wordSafe && j + 1 < to; ++j) {
    std::uint32_t pixel;
    std::memcpy(&pixel, line + offsets[j], 4);
    std::memcpy(out + 3 * j, &pixel, 4);
  }
  for (; j < to; ++j) std::memcpy(out + 3 * j, line + offsets[j], 3);
}

#ifdef ZEL_GATHER_X86
// Eight pixels at a time: one gather of their 4-byte words, the fourth bytes squeezed out, and a
// store of the 24 bytes left. Answers where it stopped.
__attribute__((target("avx2"))) std::int32_t GatherPixelsAvx2(const std::uint8_t* line,
                                                              const std::uint32_t* offsets,
                                                              std::int32_t from, std::int32_t to,
                                                              std::uint8_t* out) {
  const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const __m256i firstSix = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0);
  std::int32_t j = from;
  for (; j + 8 <= to; j += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + j));
    __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(line), at, 1);
    pixels = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, squeeze), join);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + 3 * j), firstSix, pixels);
  }
  return j;
}

// Eight pixel pairs at a time: one gather of their 8-byte words, and a byte permutation that picks
// each tap's 24 bytes out of them. Answers where it stopped.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) std::int32_t GatherPixelPairsVbmi(
    const std::uint8_t* line, const std::uint32_t* first, std::int32_t from, std::int32_t to,
    std::uint8_t* firstOut, std::uint8_t* secondOut) {
  alignas(64) std::uint8_t pickFirst[64] = {};
  alignas(64) std::uint8_t pickSecond[64] = {};
  for (int column = 0; column < 8; ++column) {
    for (int c = 0; c < 3; ++c) {
      pickFirst[3 * column + c] = static_cast<std::uint8_t>(8 * column + c);
      pickSecond[3 * column + c] = static_cast<std::uint8_t>(8 * column + 3 + c);
    }
  }
  const __m512i firstBytes = _mm512_load_si512(pickFirst);
  const __m512i secondBytes = _mm512_load_si512(pickSecond);
  const __mmask64 pixelBytes = 0xFFFFFF;
  const __mmask64 allBytes = ~__mmask64{0};
  const __m512i none = _mm512_setzero_si512();
  std::int32_t j = from;
  // The masked forms, whose lanes are all defined, spare GCC's headers a false warning.
  for (; j + 8 <= to; j += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + j));
    const __m512i pairs = _mm512_mask_i32gather_epi64(none, 0xFF, at, line, 1);
    _mm512_mask_storeu_epi8(firstOut + 3 * j, pixelBytes,
                            _mm512_maskz_permutexvar_epi8(allBytes, firstBytes, pairs));
    _mm512_mask_storeu_epi8(secondOut + 3 * j, pixelBytes,
                            _mm512_maskz_permutexvar_epi8(allBytes, secondBytes, pairs));
  }
  return j;
}

// Four pairs at a time: their 24 bytes in two reads, each pixel's bytes picked out of them. Each
// 16-byte write spills 4 bytes onto the pairs after the four, which are written next. Answers
// where it stopped.
__attribute__((target("ssse3"))) std::int32_t GatherAdjacentPairsSsse3(const std::uint8_t* pixels,
                                                                       std::int32_t pairs,
                                                                       std::uint8_t* firstOut,
                                                                       std::uint8_t* secondOut) {
  // Bytes 0..15 and 8..23 of four pairs.
  const __m128i firstLow = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1);
  const __m128i firstHigh =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 10, 11, 12, -1, -1, -1, -1);
  const __m128i secondLow =
      _mm_setr_epi8(3, 4, 5, 9, 10, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i secondHigh =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, 8, 9, 13, 14, 15, -1, -1, -1, -1);
  std::int32_t m = 0;
  for (; m + 6 <= pairs; m += 4) {
    const std::uint8_t* in = pixels + 6 * m;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(firstOut + 3 * m),
        _mm_or_si128(_mm_shuffle_epi8(low, firstLow), _mm_shuffle_epi8(high, firstHigh)));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(secondOut + 3 * m),
        _mm_or_si128(_mm_shuffle_epi8(low, secondLow), _mm_shuffle_epi8(high, secondHigh)));
  }
  return m;
}

// Byte shuffles that bring the four taps of a value (a column's channel) into one 32-bit lane,
// tap k in byte k, from the 12 bytes of a column's taps as they lie in the line. Four columns give
// twelve values, three vectors of four in the order of the output: vector q takes its values
// from columns q and q + 1 (fourColumns[q][0] and [1]). A lone column gives its three values
// and a zero lane (oneColumn).
struct TapShuffles {
  std::int8_t fourColumns[3][2][16];
  std::int8_t oneColumn[16];
};
constexpr TapShuffles MakeTapShuffles() {
  TapShuffles m{};
  for (int q = 0; q < 3; ++q) {
    for (int side = 0; side < 2; ++side) {
      for (int lane = 0; lane < 4; ++lane) {
        const int value = 4 * q + lane;
        for (int tap = 0; tap < 4; ++tap) {
          m.fourColumns[q][side][4 * lane + tap] =
              static_cast<std::int8_t>(value / 3 == q + side ? 3 * tap + value % 3 : -1);
        }
      }
    }
  }
  for (int lane = 0; lane < 4; ++lane) {
    for (int tap = 0; tap < 4; ++tap) {
      m.oneColumn[4 * lane + tap] = static_cast<std::int8_t>(lane < 3 ? 3 * tap + lane : -1);
    }
  }
  return m;
}
constexpr TapShuffles kTapShuffles = MakeTapShuffles();

// Four values' filtered samples from their taps (one value a 32-bit lane, tap k in byte k): the
// scalar pass's integer sums as weighted sums of the taps, then its operations in its order (no
// fused multiply-add), limited.
//   p1, p2 - p0, (p2 - p3) - 2 (p1 - p0) = 2 p0 - 2 p1 + p2 - p3, (p1 - p0) - (p2 - p3).
__attribute__((target("avx2"))) inline __m256d WeightedTaps(__m128i taps, int weights) {
  const __m128i sums = _mm_maddubs_epi16(taps, _mm_set1_epi32(weights));
  return _mm256_cvtepi32_pd(_mm_madd_epi16(sums, _mm_set1_epi16(1)));
}
__attribute__((target("avx2"))) inline __m256d CubicOfTaps(__m128i taps, __m256d t) {
  const __m256d p1 = WeightedTaps(taps, 0x00000100);
  const __m256d c1 = WeightedTaps(taps, 0x000100FF);
  const __m256d c2 = WeightedTaps(taps, static_cast<int>(0xFF01FE02));
  const __m256d c3 = WeightedTaps(taps, 0x01FF01FF);
  __m256d v = _mm256_add_pd(c2, _mm256_mul_pd(t, c3));
  v = _mm256_add_pd(c1, _mm256_mul_pd(t, v));
  v = _mm256_add_pd(p1, _mm256_mul_pd(t, v));
  return _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
}

// Four columns a turn, each read once, their twelve values in three full vectors; the columns
// left over one a turn, whose fourth lane is the next column's first value, stored over by that
// column.
__attribute__((target("avx2"))) std::int32_t CubicNeighbourTapsAvx2(const std::uint8_t* line,
                                                                    const std::uint32_t* first,
                                                                    std::int32_t from,
                                                                    std::int32_t to,
                                                                    const double* fx, double* r) {
  auto columnTaps = [&](std::int32_t j) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + first[j]));
  };
  auto shuffle = [](const std::int8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  };
  std::int32_t j = from;
  for (; j + 4 <= to; j += 4) {
    const __m128i columns[4] = {columnTaps(j), columnTaps(j + 1), columnTaps(j + 2),
                                columnTaps(j + 3)};
    const std::size_t at = 3 * static_cast<std::size_t>(j);
    for (int q = 0; q < 3; ++q) {
      const auto& pick = kTapShuffles.fourColumns[q];
      const __m128i taps = _mm_or_si128(_mm_shuffle_epi8(columns[q], shuffle(pick[0])),
                                        _mm_shuffle_epi8(columns[q + 1], shuffle(pick[1])));
      _mm256_storeu_pd(r + at + 4 * q, CubicOfTaps(taps, _mm256_loadu_pd(fx + at + 4 * q)));
    }
  }
  const __m128i oneColumn = shuffle(kTapShuffles.oneColumn);
  const __m256i threeLanes = _mm256_setr_epi64x(-1, -1, -1, 0);
  for (; j < to; ++j) {
    const std::size_t at = 3 * static_cast<std::size_t>(j);
    const __m256d v =
        CubicOfTaps(_mm_shuffle_epi8(columnTaps(j), oneColumn), _mm256_broadcast_sd(fx + at));
    if (j + 1 < to) {
      _mm256_storeu_pd(r + at, v);
    } else {
      _mm256_maskstore_pd(r + at, threeLanes, v);
    }
  }
  return to;
}

// Set while the program's static objects are constructed, which may be before the compiler's own
// detection of the processor has run: it is run first (in order, as both are defined here).
const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
const bool haveVbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
// AMD's processors make a gather of eight words out of microcode: there, eight plain loads of a
// word each are faster.
const bool gatherIsFast = haveAvx2 && !__builtin_cpu_is("amd");
const bool haveSsse3 = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

void GatherPixels(const std::uint8_t* line, const std::uint32_t* offsets, std::int32_t from,
                  std::int32_t to, std::int32_t wordSafe, std::uint8_t* out) {
#ifdef ZEL_GATHER_X86
  if (gatherIsFast) from = GatherPixelsAvx2(line, offsets, from, std::min(to, wordSafe), out);
#endif
  GatherPixelsScalar(line, offsets, from, to, wordSafe, out);
}

void GatherPixelPairs(const std::uint8_t* line, const std::uint32_t* first,
                      const std::uint32_t* second, std::int32_t from, std::int32_t to,
                      std::uint8_t* firstOut, std::uint8_t* secondOut) {
#ifdef ZEL_GATHER_X86
  if (haveVbmi) from = GatherPixelPairsVbmi(line, first, from, to, firstOut, secondOut);
  const bool wordsApart = gatherIsFast;
#else
  const bool wordsApart = std::endian::native != std::endian::little;
#endif
  if (!wordsApart) {
    // Both pixels of a pair in one 8-byte read; each 4-byte write spills one byte onto the next
    // pixel, which is written next.
    for (; from + 1 < to; ++from) {
      std::uint64_t pair;
      std::memcpy(&pair, line + first[from], 8);
      const auto low = static_cast<std::uint32_t>(pair);
      const auto high = static_cast<std::uint32_t>(pair >> 24);
      std::memcpy(firstOut + 3 * from, &low, 4);
      std::memcpy(secondOut + 3 * from, &high, 4);
    }
  }
  GatherPixels(line, first, from, to, to, firstOut);
  GatherPixels(line, second, from, to, to, secondOut);
}

std::int32_t CubicNeighbourTapsKernel(const std::uint8_t* line, const std::uint32_t* first,
                                      std::int32_t from, std::int32_t to, const double* fx,
                                      double* r) {
#ifdef ZEL_GATHER_X86
  if (haveAvx2) return CubicNeighbourTapsAvx2(line, first, from, to, fx, r);
#endif
  return from;
}

void GatherAdjacentPairs(const std::uint8_t* pixels, std::int32_t pairs, std::uint8_t* firstOut,
                         std::uint8_t* secondOut) {
  std::int32_t m = 0;
#ifdef ZEL_GATHER_X86
  if (haveSsse3) m = GatherAdjacentPairsSsse3(pixels, pairs, firstOut, secondOut);
#endif
  for (; m < pairs; ++m) {
    std::memcpy(firstOut + 3 * m, pixels + 6 * m, 3);
    std::memcpy(secondOut + 3 * m, pixels + 6 * m + 3, 3);
  }
}

ZEL_VECTOR_CLONES void BilinearKernel(const double* s00, const double* s10, const double* s01,
                                      const double* s11, const double* fx, const double* omfx,
                                      double fy, std::size_t values, std::uint8_t* out) {
  BilinearBody(s00, s10, s01, s11, fx, omfx, fy, values, out);
}

ZEL_VECTOR_CLONES void BilinearKernel(const std::uint8_t* s00, const std::uint8_t* s10,
                                      const std::uint8_t* s01, const std::uint8_t* s11,
                                      const double* fx, const double* omfx, double fy,
                                      std::size_t values, std::uint8_t* out) {
  BilinearBody(s00, s10, s01, s11, fx, omfx, fy, values, out);
}

ZEL_VECTOR_CLONES void WidenKernel(const std::uint8_t* __restrict in, std::size_t values,
                                   double* __restrict out) {
  for (std::size_t k = 0; k < values; ++k) out[k] = in[k];
}

ZEL_VECTOR_CLONES void CubicHorizontalKernel(const std::uint8_t* __restrict q0,
                                             const std::uint8_t* __restrict q1,
                                             const std::uint8_t* __restrict q2,
                                             const std::uint8_t* __restrict q3,
                                             const double* __restrict fx, std::size_t values,
                                             double* __restrict r) {
  for (std::size_t k = 0; k < values; ++k) {
    const int p0 = q0[k], p1 = q1[k], p2 = q2[k], p3 = q3[k];
    const int a = p1 - p0;
    const int bd = p2 - p3;
    const double t = fx[k];
    const double v =
        p1 + t * (static_cast<double>(p2 - p0) +
                  t * (static_cast<double>(bd - 2 * a) + t * static_cast<double>(a - bd)));
    r[k] = LimitChannel(v);
  }
}

ZEL_VECTOR_CLONES void CubicGridHorizontalKernel(const std::uint8_t* __restrict q0,
                                                 const std::uint8_t* __restrict q1,
                                                 const std::uint8_t* __restrict q2,
                                                 const std::uint8_t* __restrict q3,
                                                 const std::uint8_t* __restrict t64,
                                                 std::size_t values, double* __restrict r) {
  // 2^18 v = 2^18 p1 + t (2^12 (p2 - p0) + t (2^6 (bd - 2 a) + t (a - bd))), t = 64 fx.
  for (std::size_t k = 0; k < values; ++k) {
    const int p0 = q0[k], p1 = q1[k], p2 = q2[k], p3 = q3[k], t = t64[k];
    const int a = p1 - p0;
    const int bd = p2 - p3;
    const int v = p1 * 262144 + t * ((p2 - p0) * 4096 + t * ((bd - 2 * a) * 64 + t * (a - bd)));
    r[k] = std::clamp(v, 0, 255 * 262144) * (1.0 / 262144);
  }
}

ZEL_VECTOR_CLONES void CubicVerticalKernel(const double* __restrict r0, const double* __restrict r1,
                                           const double* __restrict r2, const double* __restrict r3,
                                           double t, std::size_t values,
                                           std::uint8_t* __restrict out) {
  for (std::size_t k = 0; k < values; ++k) {
    const double a = r1[k] - r0[k];
    const double bd = r2[k] - r3[k];
    const double v = r1[k] + t * ((r2[k] - r0[k]) + t * ((bd - 2.0 * a) + t * (a - bd)));
    out[k] = StoreChannel(LimitChannel(v));
  }
}

ZEL_VECTOR_CLONES void CubicMidwayHorizontalKernel(const std::uint8_t* __restrict q0,
                                                   const std::uint8_t* __restrict q1,
                                                   const std::uint8_t* __restrict q2,
                                                   const std::uint8_t* __restrict q3,
                                                   std::size_t values,
                                                   std::int16_t* __restrict eighths) {
  for (std::size_t k = 0; k < values; ++k) {
    const int v = 5 * (q1[k] + q2[k]) - (q0[k] + q3[k]);
    eighths[k] = static_cast<std::int16_t>(std::clamp(v, 0, 8 * 255));
  }
}

ZEL_VECTOR_CLONES void CubicMidwayVerticalKernel(const std::int16_t* __restrict r0,
                                                 const std::int16_t* __restrict r1,
                                                 const std::int16_t* __restrict r2,
                                                 const std::int16_t* __restrict r3,
                                                 std::size_t values, std::uint8_t* __restrict out) {
  for (std::size_t k = 0; k < values; ++k) {
    const int v = 5 * (r1[k] + r2[k]) - (r0[k] + r3[k]);
    out[k] = static_cast<std::uint8_t>((std::clamp(v, 0, 64 * 255) + 32) >> 6);
  }
}

}  // namespace zel::detail
