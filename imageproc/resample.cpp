// The engine computes exactly what the per-pixel formulas give, but organises the work so that
// nothing is computed twice:
//   - everything that depends only on the destination column (source columns, fractions, the
//     weights 1 - fx) is computed once per strip of columns, everything that depends only on the
//     destination row once per row;
//   - bilinear gathers the two samples of every column from each needed source line once, as
//     bytes when a line serves one or two rows, widened to doubles when it serves more;
//   - cubic convolution is separable as written: the horizontal pass of a source line depends
//     only on (source line, destination column), so each source line is filtered and limited
//     once, kept in a ring of four lines, and the vertical pass combines four ring lines;
//   - where a column's last two samples are the next column's first two (halving), they are
//     gathered once;
//   - where every position falls midway between two samples (halving, quartering), the formulas
//     compute exactly, without rounding: each pass is then the same sum in integers; where every
//     column's fraction is a multiple of 1/64 (a width of 1024, from most cameras' widths), the
//     horizontal pass is exact as well and computed in integers.
// Floating-point operations and their order are those of the formulas; the library is compiled
// with -ffp-contract=off so that no multiply-add is fused. The row loops themselves are in
// imageproc/resample_kernels.cpp.
#include "imageproc/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "imageproc/lanczos3.h"
#include "imageproc/resample_internal.h"
#include "imageproc/resample_kernels.h"
#include "imageproc/resample_turned.h"
#include "imageproc/row_engine.h"
#include "imageproc/transform.h"
#include "imageproc/working_memory.h"
#include "platform/host.h"

namespace zel {
namespace {

using detail::BilinearKernel;
using detail::CubicHorizontalKernel;
using detail::CubicVerticalKernel;
using detail::DestinationRows;
using detail::SourcePicture;
using detail::WidenKernel;

inline std::int32_t ClampIndex(std::int64_t v, std::int32_t last) {
  return v < 0 ? 0 : (v > last ? last : static_cast<std::int32_t>(v));
}

// Where a destination index lands in the source: t = (index + 0.5) * scale, the integer part of
// t - 0.5 (toward zero) and the fraction left over.
struct Position {
  double t;
  std::int64_t base;
  double fraction;
};

inline Position PositionOf(std::int64_t index, double scale) {
  Position p;
  p.t = (static_cast<double>(index) + 0.5) * scale;
  const double v = p.t - 0.5;
  p.base = static_cast<std::int64_t>(v);
  p.fraction = v - static_cast<double>(p.base);
  return p;
}

// A set of processed source lines for the current strip, looked up by line number.
template <typename Value>
class LineCache {
 public:
  void Resize(std::size_t slots, std::size_t valuesPerSlot) {
    values_.assign(slots * valuesPerSlot, Value{});
    tags_.assign(slots, -1);
    perSlot_ = valuesPerSlot;
  }
  void Invalidate() { std::fill(tags_.begin(), tags_.end(), -1); }

  // The slot holding line y, or -1.
  int Find(std::int32_t y) const {
    for (std::size_t s = 0; s < tags_.size(); ++s) {
      if (tags_[s] == y) return static_cast<int>(s);
    }
    return -1;
  }
  // A slot whose line is none of `keep`; it is tagged with y.
  int Claim(std::int32_t y, const std::int32_t* keep, int keepCount) {
    for (std::size_t s = 0; s < tags_.size(); ++s) {
      if (std::find(keep, keep + keepCount, tags_[s]) == keep + keepCount) {
        tags_[s] = y;
        return static_cast<int>(s);
      }
    }
    return -1;  // cannot happen: there are as many slots as lines a row needs
  }
  Value* Slot(int s) { return values_.data() + static_cast<std::size_t>(s) * perSlot_; }

 private:
  std::vector<Value> values_;
  std::vector<std::int32_t> tags_;
  std::size_t perSlot_ = 0;
};

// The engine of the three methods that sample the source at one position per output pixel.
class Engine final : public detail::RowEngine {
 public:
  Engine(const SourcePicture& source, const detail::DestinationRows& dest, std::int32_t destWidth,
         std::int32_t destHeight, int method, const detail::ResampleTuning& tuning)
      : src_(source),
        dest_(dest),
        method_(method),
        tapsInPlace_(tuning.tapsInPlace),
        sx_(static_cast<double>(source.width) / static_cast<double>(destWidth)),
        sy_(static_cast<double>(source.height) / static_cast<double>(destHeight)) {
    stripColumns_ = std::min(tuning.stripColumns, std::max(destWidth, 1));
    midway_ = method == kResampleCubic && EveryPositionMidway(destWidth, sx_) &&
              EveryPositionMidway(destHeight, sy_);
    SetWindow({0, destWidth, 0, source.pixels, source.rowBytes});
  }

  // Obtains the working memory; throws std::bad_alloc when it cannot be had.
  void Prepare() {
    if (!detail::WorkingMemoryAllowed()) throw std::bad_alloc();
    const std::size_t n = static_cast<std::size_t>(stripColumns_);
    const std::size_t values = 3 * n;
    switch (method_) {
      case kResampleNearest:
        offsets_[0].resize(n);
        break;
      case kResampleBilinear:
        offsets_[0].resize(n);
        offsets_[1].resize(n);
        fx_.resize(values);
        oneMinusFx_.resize(values);
        // A slot holds the samples at x0 and at x0 + 1 of one line.
        for (int k = 0; k < 2; ++k) taps_[k].resize(values);
        // Shrinking or keeping the height, a line serves one or two rows: it is read as bytes.
        // Enlarging, it serves several: it is widened to doubles once.
        if (sy_ >= 1.0) {
          byteSamples_.Resize(2, 2 * values);
        } else {
          samples_.Resize(2, 2 * values);
        }
        break;
      default:
        for (auto& o : offsets_) o.resize(n);
        fx_.resize(values);
        for (auto& t : taps_) t.resize(values);
        if (midway_) {
          eighths_.Resize(4, values);
        } else {
          filtered_.Resize(4, values);
          fx64_.resize(values);
        }
        break;
    }
  }

  void Row(std::int32_t i) override {
    std::uint8_t* out = dest_.Row(i);
    const Position pv = PositionOf(i, sy_);
    for (std::int32_t s = 0; s < stripCount_; ++s) {
      const std::int32_t j0 = window_.begin + s * stripColumns_;
      const std::int32_t n = std::min(stripColumns_, window_.end - j0);
      if (s != builtStrip_) {
        BuildColumns(j0, n);
        samples_.Invalidate();
        byteSamples_.Invalidate();
        filtered_.Invalidate();
        eighths_.Invalidate();
        builtStrip_ = s;
      }
      std::uint8_t* stripOut = out + 3 * static_cast<std::uint64_t>(j0);
      switch (method_) {
        case kResampleNearest:
          NearestRow(pv, n, stripOut);
          break;
        case kResampleBilinear:
          BilinearRow(pv, n, stripOut);
          break;
        default:
          CubicRow(pv, n, stripOut);
          break;
      }
    }
  }

  detail::LineSpan LinesOf(std::int32_t i) const override {
    const std::int32_t lastY = src_.height - 1;
    const Position pv = PositionOf(i, sy_);
    switch (method_) {
      case kResampleNearest: {
        const std::int32_t y = ClampIndex(static_cast<std::int64_t>(pv.t), lastY);
        return {y, y};
      }
      case kResampleBilinear:
        return {ClampIndex(pv.base, lastY), ClampIndex(pv.base + 1, lastY)};
      default:
        return {ClampIndex(pv.base - 1, lastY), ClampIndex(pv.base + 2, lastY)};
    }
  }

  detail::ColumnSpan ColumnsOf(std::int32_t begin, std::int32_t end) const override {
    // Source columns grow with the destination column.
    const std::int32_t lastX = src_.width - 1;
    const Position first = PositionOf(begin, sx_);
    const Position last = PositionOf(end - 1, sx_);
    switch (method_) {
      case kResampleNearest:
        return {ClampIndex(static_cast<std::int64_t>(first.t), lastX),
                ClampIndex(static_cast<std::int64_t>(last.t), lastX)};
      case kResampleBilinear:
        return {ClampIndex(first.base, lastX), ClampIndex(last.base + 1, lastX)};
      default:
        return {ClampIndex(first.base - 1, lastX), ClampIndex(last.base + 2, lastX)};
    }
  }

  void SetWindow(const detail::ColumnWindow& window) override {
    window_ = window;
    src_.firstColumn = window.firstSourceColumn;
    src_.pixels = window.pixels;
    src_.rowBytes = window.rowBytes;
    const std::int32_t columns = window.end - window.begin;
    stripCount_ = columns <= 0 ? 0 : (columns + stripColumns_ - 1) / stripColumns_;
    builtStrip_ = -1;
  }

 private:
  // Every destination index up to `count` lands midway between two source samples: its fraction
  // is exactly one half. The cubic formulas then compute in multiples of 1/8 and of 1/64 far
  // below 2^53, which doubles hold without rounding.
  static bool EveryPositionMidway(std::int32_t count, double scale) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (PositionOf(i, scale).fraction != 0.5) return false;
    }
    return true;
  }

  void BuildColumns(std::int32_t j0, std::int32_t n) {
    const std::int32_t lastX = src_.width - 1;
    const std::int32_t origin = src_.firstColumn;
    for (std::int32_t jj = 0; jj < n; ++jj) {
      const Position ph = PositionOf(static_cast<std::int64_t>(j0) + jj, sx_);
      if (method_ == kResampleNearest) {
        offsets_[0][jj] = 3 * static_cast<std::uint32_t>(
                                  ClampIndex(static_cast<std::int64_t>(ph.t), lastX) - origin);
        continue;
      }
      const int taps = method_ == kResampleBilinear ? 2 : 4;
      const int first = method_ == kResampleBilinear ? 0 : -1;
      for (int k = 0; k < taps; ++k) {
        offsets_[k][jj] =
            3 * static_cast<std::uint32_t>(ClampIndex(ph.base + first + k, lastX) - origin);
      }
      for (int c = 0; c < 3; ++c) {
        fx_[3 * jj + c] = ph.fraction;
        if (method_ == kResampleBilinear) oneMinusFx_[3 * jj + c] = 1.0 - ph.fraction;
      }
    }
    // Fractions of k / 64 keep the horizontal pass exact: its values are then multiples of
    // 2^-18 far below 2^53, and their numerators below 2^31.
    fxOnGrid_ = method_ == kResampleCubic && !midway_;
    for (std::int32_t jj = 0; fxOnGrid_ && jj < n; ++jj) {
      const double sixtyFourths = 64.0 * fx_[3 * jj];
      fxOnGrid_ = sixtyFourths >= 0.0 && sixtyFourths == std::floor(sixtyFourths);
    }
    for (std::int32_t jj = 0; fxOnGrid_ && jj < n; ++jj) {
      const auto k = static_cast<std::uint8_t>(64.0 * fx_[3 * jj]);
      std::fill_n(fx64_.begin() + 3 * jj, 3, k);
    }
    // Source columns grow with the destination column, so the columns whose pixel can be moved
    // as a 4-byte word (its fourth byte still inside the row) come first, and the columns whose
    // taps k and k + 1 are neighbours (not both moved onto an edge) form one run. The fast moves
    // take offsets below 2^31.
    const std::uint64_t wordLimit = std::min<std::uint64_t>(src_.rowBytes, INT32_MAX);
    const int gathered = method_ == kResampleCubic ? 4 : method_ == kResampleBilinear ? 2 : 1;
    for (int k = 0; k < gathered; ++k) {
      const std::vector<std::uint32_t>& off = offsets_[k];
      wordSafe_[k] = 0;
      while (wordSafe_[k] < n && off[wordSafe_[k]] + 4 <= wordLimit) ++wordSafe_[k];
    }
    for (int k = 0; k + 1 < gathered; k += 2) {
      const std::vector<std::uint32_t>& off = offsets_[k];
      auto paired = [&](std::int32_t jj) {
        return offsets_[k + 1][jj] == off[jj] + 3 && off[jj] + 8 <= wordLimit;
      };
      std::int32_t from = 0;
      while (from < n && !paired(from)) ++from;
      std::int32_t to = from;
      while (to < n && paired(to)) ++to;
      pairs_[k / 2] = {from, to};
      // Within them, the columns whose pairs follow each other without a gap (halving).
      while (from + 1 < to && off[from + 1] != off[from] + 6) ++from;
      std::int32_t last = from;
      while (last + 1 < to && off[last + 1] == off[last] + 6) ++last;
      adjacent_[k / 2] = {from, std::min(last + 1, to)};
    }
    // The columns whose four taps are neighbours, read where they lie: all but those whose taps
    // are moved onto an edge.
    neighbours_ = {0, 0};
    if (method_ == kResampleCubic && !midway_ && tapsInPlace_) {
      const std::vector<std::uint32_t>& off = offsets_[0];
      auto neighbours = [&](std::int32_t jj) {
        return offsets_[1][jj] == off[jj] + 3 && offsets_[2][jj] == off[jj] + 6 &&
               offsets_[3][jj] == off[jj] + 9 && off[jj] + 16 <= wordLimit;
      };
      std::int32_t from = 0;
      while (from < n && !neighbours(from)) ++from;
      std::int32_t to = from;
      while (to < n && neighbours(to)) ++to;
      neighbours_ = {from, to};
    }
    // The columns whose taps 2 and 3 are the next column's taps 0 and 1.
    shared_ = {0, 0};
    if (method_ == kResampleCubic) {
      auto shared = [&](std::int32_t jj) {
        return jj + 1 < n && offsets_[2][jj] == offsets_[0][jj + 1] &&
               offsets_[3][jj] == offsets_[1][jj + 1];
      };
      std::int32_t from = 0;
      while (from < n && !shared(from)) ++from;
      std::int32_t to = from;
      while (to < n && shared(to)) ++to;
      shared_ = {from, to};
    }
  }

  // Gather of taps k and k + 1 for columns begin .. end - 1, the pixels of the columns where they
  // are neighbours read at once.
  void GatherPair(const std::uint8_t* line, int k, std::int32_t begin, std::int32_t end,
                  std::uint8_t* first, std::uint8_t* second) const {
    const std::int32_t from = std::clamp(pairs_[k / 2].first, begin, end);
    const std::int32_t to = std::clamp(pairs_[k / 2].second, from, end);
    for (int tap = k; tap <= k + 1; ++tap) {
      std::uint8_t* out = tap == k ? first : second;
      detail::GatherPixels(line, offsets_[tap].data(), begin, from, wordSafe_[tap], out);
      detail::GatherPixels(line, offsets_[tap].data(), to, end, wordSafe_[tap], out);
    }
    const std::uint32_t* off = offsets_[k].data();
    const std::int32_t adjacentFrom = std::clamp(adjacent_[k / 2].first, from, to);
    const std::int32_t adjacentTo = std::clamp(adjacent_[k / 2].second, adjacentFrom, to);
    detail::GatherPixelPairs(line, off, offsets_[k + 1].data(), from, adjacentFrom, first, second);
    if (adjacentFrom < adjacentTo) {
      const std::size_t at = 3 * static_cast<std::size_t>(adjacentFrom);
      detail::GatherAdjacentPairs(line + off[adjacentFrom], adjacentTo - adjacentFrom, first + at,
                                  second + at);
    }
    detail::GatherPixelPairs(line, off, offsets_[k + 1].data(), adjacentTo, to, first, second);
  }
  void GatherPair(const std::uint8_t* line, int k, std::int32_t n, std::uint8_t* first,
                  std::uint8_t* second) const {
    GatherPair(line, k, 0, n, first, second);
  }

  // The four taps of every column of line y, and a horizontal pass over them:
  // pass(q0, q1, q2, q3, first value, values). Taps 2 and 3 of the columns that share them with
  // the next column are not gathered but read where that column's taps 0 and 1 are.
  template <typename Pass>
  void CubicTaps(std::int32_t y, std::int32_t n, Pass pass) {
    const std::uint8_t* line = src_.Line(y);
    const auto [from, to] = shared_;
    std::uint8_t* t[4] = {taps_[0].data(), taps_[1].data(), taps_[2].data(), taps_[3].data()};
    GatherPair(line, 0, n, t[0], t[1]);
    GatherPair(line, 2, 0, from, t[2], t[3]);
    GatherPair(line, 2, to, n, t[2], t[3]);
    const std::size_t a = 3 * static_cast<std::size_t>(from);
    const std::size_t b = 3 * static_cast<std::size_t>(to);
    pass(t[0], t[1], t[2], t[3], 0, a);
    pass(t[0] + a, t[1] + a, t[0] + a + 3, t[1] + a + 3, a, b - a);
    pass(t[0] + b, t[1] + b, t[2] + b, t[3] + b, b, 3 * static_cast<std::size_t>(n) - b);
  }

  void NearestRow(const Position& pv, std::int32_t n, std::uint8_t* out) const {
    const std::uint8_t* line =
        src_.Line(ClampIndex(static_cast<std::int64_t>(pv.t), src_.height - 1));
    detail::GatherPixels(line, offsets_[0].data(), 0, n, wordSafe_[0], out);
  }

  // The samples of line y at x0 (first 3n values) and at x0 + 1 (next 3n values).
  const double* BilinearLine(std::int32_t y, std::int32_t n, const std::int32_t* keep) {
    int slot = samples_.Find(y);
    if (slot >= 0) return samples_.Slot(slot);
    slot = samples_.Claim(y, keep, 2);
    const std::size_t values = 3 * static_cast<std::size_t>(n);
    double* a = samples_.Slot(slot);
    const std::uint8_t* line = src_.Line(y);
    GatherPair(line, 0, n, taps_[0].data(), taps_[1].data());
    for (int k = 0; k < 2; ++k) WidenKernel(taps_[k].data(), values, a + k * values);
    return a;
  }

  // The samples of line y at x0 (first 3n bytes) and at x0 + 1 (next 3n bytes).
  const std::uint8_t* BilinearByteLine(std::int32_t y, std::int32_t n, const std::int32_t* keep) {
    int slot = byteSamples_.Find(y);
    if (slot >= 0) return byteSamples_.Slot(slot);
    slot = byteSamples_.Claim(y, keep, 2);
    std::uint8_t* a = byteSamples_.Slot(slot);
    const std::uint8_t* line = src_.Line(y);
    GatherPair(line, 0, n, a, a + 3 * static_cast<std::size_t>(n));
    return a;
  }

  void BilinearRow(const Position& pv, std::int32_t n, std::uint8_t* out) {
    const std::int32_t lastY = src_.height - 1;
    const std::int32_t keep[2] = {ClampIndex(pv.base, lastY), ClampIndex(pv.base + 1, lastY)};
    const std::size_t values = 3 * static_cast<std::size_t>(n);
    if (sy_ >= 1.0) {
      const std::uint8_t* line0 = BilinearByteLine(keep[0], n, keep);
      const std::uint8_t* line1 = BilinearByteLine(keep[1], n, keep);
      BilinearKernel(line0, line0 + values, line1, line1 + values, fx_.data(), oneMinusFx_.data(),
                     pv.fraction, values, out);
      return;
    }
    const double* line0 = BilinearLine(keep[0], n, keep);
    const double* line1 = BilinearLine(keep[1], n, keep);
    BilinearKernel(line0, line0 + values, line1, line1 + values, fx_.data(), oneMinusFx_.data(),
                   pv.fraction, values, out);
  }

  // Columns begin .. end - 1 of CubicLine, each tap gathered.
  void CubicGatheredColumns(const std::uint8_t* line, std::int32_t begin, std::int32_t end,
                            double* r) {
    if (begin >= end) return;
    std::uint8_t* t[4] = {taps_[0].data(), taps_[1].data(), taps_[2].data(), taps_[3].data()};
    GatherPair(line, 0, begin, end, t[0], t[1]);
    GatherPair(line, 2, begin, end, t[2], t[3]);
    const std::size_t a = 3 * static_cast<std::size_t>(begin);
    CubicHorizontalKernel(t[0] + a, t[1] + a, t[2] + a, t[3] + a, fx_.data() + a,
                          3 * static_cast<std::size_t>(end - begin), r + a);
  }

  // The horizontal pass of line y, limited, one value per destination column and channel. Where
  // the processor can, the columns whose taps are neighbours are filtered where they lie;
  // otherwise the four samples of every column are gathered first, so that the arithmetic runs
  // over contiguous arrays.
  const double* CubicLine(std::int32_t y, std::int32_t n, const std::int32_t* keep) {
    int slot = filtered_.Find(y);
    if (slot >= 0) return filtered_.Slot(slot);
    slot = filtered_.Claim(y, keep, 4);
    double* r = filtered_.Slot(slot);
    const std::uint8_t* line = src_.Line(y);
    const auto [from, to] = neighbours_;
    if (from < to &&
        detail::CubicNeighbourTapsKernel(line, offsets_[0].data(), from, to, fx_.data(), r) == to) {
      CubicGatheredColumns(line, 0, from, r);
      CubicGatheredColumns(line, to, n, r);
      return r;
    }
    CubicTaps(y, n,
              [&](const std::uint8_t* q0, const std::uint8_t* q1, const std::uint8_t* q2,
                  const std::uint8_t* q3, std::size_t first, std::size_t values) {
                if (fxOnGrid_) {
                  detail::CubicGridHorizontalKernel(q0, q1, q2, q3, fx64_.data() + first, values,
                                                    r + first);
                } else {
                  CubicHorizontalKernel(q0, q1, q2, q3, fx_.data() + first, values, r + first);
                }
              });
    return r;
  }

  // CubicLine where every position is midway: the filtered values in eighths.
  const std::int16_t* CubicMidwayLine(std::int32_t y, std::int32_t n, const std::int32_t* keep) {
    int slot = eighths_.Find(y);
    if (slot >= 0) return eighths_.Slot(slot);
    slot = eighths_.Claim(y, keep, 4);
    std::int16_t* r = eighths_.Slot(slot);
    CubicTaps(y, n,
              [&](const std::uint8_t* q0, const std::uint8_t* q1, const std::uint8_t* q2,
                  const std::uint8_t* q3, std::size_t first, std::size_t values) {
                detail::CubicMidwayHorizontalKernel(q0, q1, q2, q3, values, r + first);
              });
    return r;
  }

  void CubicRow(const Position& pv, std::int32_t n, std::uint8_t* out) {
    const std::int32_t lastY = src_.height - 1;
    const std::int32_t keep[4] = {ClampIndex(pv.base - 1, lastY), ClampIndex(pv.base, lastY),
                                  ClampIndex(pv.base + 1, lastY), ClampIndex(pv.base + 2, lastY)};
    if (midway_) {
      const std::int16_t* r0 = CubicMidwayLine(keep[0], n, keep);
      const std::int16_t* r1 = CubicMidwayLine(keep[1], n, keep);
      const std::int16_t* r2 = CubicMidwayLine(keep[2], n, keep);
      const std::int16_t* r3 = CubicMidwayLine(keep[3], n, keep);
      detail::CubicMidwayVerticalKernel(r0, r1, r2, r3, 3 * static_cast<std::size_t>(n), out);
      return;
    }
    const double* r0 = CubicLine(keep[0], n, keep);
    const double* r1 = CubicLine(keep[1], n, keep);
    const double* r2 = CubicLine(keep[2], n, keep);
    const double* r3 = CubicLine(keep[3], n, keep);
    CubicVerticalKernel(r0, r1, r2, r3, pv.fraction, 3 * static_cast<std::size_t>(n), out);
  }

  SourcePicture src_;
  detail::DestinationRows dest_;
  int method_;
  bool tapsInPlace_;
  double sx_, sy_;
  std::int32_t stripColumns_ = 1;
  detail::ColumnWindow window_{};
  std::int32_t stripCount_ = 0;
  std::int32_t builtStrip_ = -1;
  std::array<std::vector<std::uint32_t>, 4> offsets_;  // byte offsets of the source columns
  std::array<std::int32_t, 4> wordSafe_{};
  std::array<std::pair<std::int32_t, std::int32_t>, 2> pairs_{};     // columns of taps 0-1 and 2-3
  std::array<std::pair<std::int32_t, std::int32_t>, 2> adjacent_{};  // pairs without a gap
  std::pair<std::int32_t, std::int32_t> shared_{};      // columns whose taps 2-3 the next one reads
  std::pair<std::int32_t, std::int32_t> neighbours_{};  // cubic: columns whose taps are neighbours
  bool midway_ = false;             // cubic, every position midway: computed in integers
  std::vector<double> fx_;          // per column and channel
  std::vector<std::uint8_t> fx64_;  // cubic: the same in 64ths, where they all are
  bool fxOnGrid_ = false;
  std::vector<double> oneMinusFx_;
  std::array<std::vector<std::uint8_t>, 4> taps_;  // the gathered samples of one line
  LineCache<double> samples_;                      // bilinear: gathered lines, widened
  LineCache<std::uint8_t> byteSamples_;            // bilinear: gathered lines
  LineCache<double> filtered_;                     // cubic: horizontally filtered lines
  LineCache<std::int16_t> eighths_;                // the same, every position midway, in eighths
};

// Rows begin..end split into contiguous runs, one per engine; the first run is done on this
// thread. A thread that cannot be started leaves its run to this thread.
void RunRows(std::vector<std::unique_ptr<detail::RowEngine>>& engines, std::int32_t begin,
             std::int32_t end) {
  const std::int64_t rows = end - begin;
  const std::int64_t parts =
      std::min<std::int64_t>(static_cast<std::int64_t>(engines.size()), rows);
  auto runOf = [&](std::int64_t part) {
    detail::RowEngine& engine = *engines[static_cast<std::size_t>(part)];
    const auto from = static_cast<std::int32_t>(begin + rows * part / parts);
    const auto to = static_cast<std::int32_t>(begin + rows * (part + 1) / parts);
    for (std::int32_t row = from; row < to; ++row) engine.Row(row);
  };
  std::vector<std::thread> workers;
  std::vector<std::int64_t> leftOver;
  for (std::int64_t part = 1; part < parts; ++part) {
    try {
      workers.emplace_back(runOf, part);
    } catch (const std::system_error&) {
      leftOver.push_back(part);
    }
  }
  if (parts > 0) runOf(0);
  for (std::int64_t part : leftOver) runOf(part);
  for (std::thread& worker : workers) worker.join();
}

// The cap of ResampleThreadLimit on this thread; 0 for none.
thread_local int threadLimit = 0;

// One engine per thread, each with its own working memory; fewer when memory runs short, none
// when none could be had. Small pictures are not worth a second thread; Lanczos-3 reads every
// source pixel, so its work is counted on both sides.
std::vector<std::unique_ptr<detail::RowEngine>> MakeEngines(const SourcePicture& source,
                                                            const detail::DestinationRows& dest,
                                                            std::int32_t destWidth,
                                                            std::int32_t destHeight, int method,
                                                            const detail::ResampleTuning& tuning) {
  int threads = tuning.threads;
  if (threads <= 0) {
    std::int64_t work = static_cast<std::int64_t>(destWidth) * destHeight;
    if (method == kResampleLanczos3) {
      work = std::max(work, static_cast<std::int64_t>(source.width) * source.height);
    }
    const bool large = work >= detail::kThreadedPixels;
    threads = large ? static_cast<int>(std::clamp(platform::UsableProcessors(), 1u, 8u)) : 1;
    if (threadLimit > 0) threads = std::min(threads, threadLimit);
  }
  std::vector<std::unique_ptr<detail::RowEngine>> engines;
  try {
    // The Lanczos-3 weights are computed once and shared.
    std::shared_ptr<const detail::Lanczos3Tables> lanczos;
    if (method == kResampleLanczos3) {
      lanczos = detail::BuildLanczos3Tables(source, destWidth, destHeight);
    }
    for (int t = 0; t < threads; ++t) {
      if (lanczos) {
        engines.push_back(detail::MakeLanczos3Engine(source, dest, lanczos));
        continue;
      }
      auto engine = std::make_unique<Engine>(source, dest, destWidth, destHeight, method, tuning);
      engine->Prepare();
      engines.push_back(std::move(engine));
    }
  } catch (const std::bad_alloc&) {
    // Fewer threads will do; none cannot.
  }
  return engines;
}

// How a run of batches ended.
enum class BatchesEnd { kDone, kStopped, kFailed };

// Hands the rows 0 .. rows - 1, counted in the order they are made, to `batch(from, to)` in
// consecutive runs that never straddle two progress reports, so that every report and every stop
// happens on this thread before its row, with all earlier rows complete: (0, rows) first; before a
// row, whenever 20 * row / rows passes to a new value, (row, rows); (rows, rows) at the end, also
// after a stop. An answer of exactly 1 stops. `batch` answers how many rows it made, at least 1,
// or 0 when it failed; the run then ends without a last report.
template <typename Batch>
BatchesEnd RunBatches(std::int32_t rows, ProgressCallback progress, std::intptr_t userData,
                      Batch batch) {
  progress(0, rows, userData);
  std::int64_t lastBucket = 0;
  std::int32_t i = 0;
  BatchesEnd end = BatchesEnd::kDone;
  while (i < rows) {
    const std::int64_t bucket = 20 * static_cast<std::int64_t>(i) / rows;
    if (bucket != lastBucket) {
      lastBucket = bucket;
      if (progress(i, rows, userData) == 1) {
        end = BatchesEnd::kStopped;
        break;
      }
    }
    // The first row of the next bucket: the smallest j with 20 * j / rows > bucket.
    const std::int64_t next = ((bucket + 1) * rows + 19) / 20;
    const std::int32_t made =
        batch(i, static_cast<std::int32_t>(std::min<std::int64_t>(next, rows)));
    if (made == 0) return BatchesEnd::kFailed;
    i += made;
  }
  progress(rows, rows, userData);
  return end;
}

// Feeds source lines into a ring and takes finished rows out of one, batch by batch.
class LineStreamer {
 public:
  LineStreamer(const LineStream& stream, std::int32_t destHeight, std::int32_t batchRows,
               std::uint32_t ringLines, std::uint8_t* sourceRing, std::uint8_t* rowRing,
               std::uint64_t destRowBytes)
      : stream_(stream),
        destHeight_(destHeight),
        batchRows_(batchRows),
        ringLines_(ringLines),
        sourceRing_(sourceRing),
        sourceRowBytes_(DibRowBytes(static_cast<std::uint32_t>(stream.width), 24)),
        rowRing_(rowRing),
        destRowBytes_(destRowBytes) {}

  StreamResult failure() const { return failure_; }

  // Makes rows from..to - 1 in the order they come out, or as many of them as the ring allows
  // (at least one); answers how many, or 0 when a line or a row could not be passed on.
  std::int32_t Batch(std::vector<std::unique_ptr<detail::RowEngine>>& engines, std::int32_t from,
                     std::int32_t to) {
    // As many rows as the ring holds the lines of, with the lines still there from before; at
    // least one, whose lines the ring is always large enough for. The ends of a row's span grow
    // with the row only roughly (a Lanczos-3 window loses weights that round to 0), so every row
    // is looked at.
    std::int32_t lowest = INT32_MAX;
    std::int32_t highest = fed_ - 1;
    std::int32_t end = from;
    for (const std::int32_t most = std::min(to, from + batchRows_); end < most; ++end) {
      const detail::LineSpan lines = FedSpan(*engines.front(), end);
      const std::int32_t low = std::min(lowest, lines.lowest);
      const std::int32_t high = std::max(highest, lines.highest);
      if (end > from && high - low >= static_cast<std::int32_t>(ringLines_)) break;
      lowest = low;
      highest = high;
    }
    to = end;
    for (; fed_ <= highest; ++fed_) {
      if (!stream_.next(sourceRing_ + (fed_ % ringLines_) * sourceRowBytes_)) {
        failure_ = StreamResult::kSourceFailed;
        return 0;
      }
    }
    const auto [low, high] = DestinationRange(from, to);
    RunRows(engines, low, high);
    for (std::int32_t k = from; k < to; ++k) {
      const std::int32_t i = DestinationRow(k);
      if (!stream_.put(rowRing_ + static_cast<std::uint64_t>(i % batchRows_) * destRowBytes_)) {
        failure_ = StreamResult::kSinkFailed;
        return 0;
      }
    }
    return to - from;
  }

 private:
  // Destination row (counted from the lowest line) of the k-th row made.
  std::int32_t DestinationRow(std::int32_t k) const {
    return stream_.topFirst ? destHeight_ - 1 - k : k;
  }
  std::pair<std::int32_t, std::int32_t> DestinationRange(std::int32_t from, std::int32_t to) const {
    if (!stream_.topFirst) return {from, to};
    return {destHeight_ - to, destHeight_ - from};
  }
  // The lines of the k-th row made, counted in the order they are fed.
  detail::LineSpan FedSpan(const detail::RowEngine& engine, std::int32_t k) const {
    const detail::LineSpan lines = engine.LinesOf(DestinationRow(k));
    if (!stream_.topFirst) return lines;
    return {stream_.height - 1 - lines.highest, stream_.height - 1 - lines.lowest};
  }

  const LineStream& stream_;
  std::int32_t destHeight_;
  std::int32_t batchRows_;
  std::uint32_t ringLines_;
  std::uint8_t* sourceRing_;
  std::uint64_t sourceRowBytes_;
  std::uint8_t* rowRing_;
  std::uint64_t destRowBytes_;
  std::int32_t fed_ = 0;  // lines fed so far
  StreamResult failure_ = StreamResult::kDone;
};

// The source lines a ring needs for batches of `batchRows` rows: those the rows' positions span,
// with room for the widest window of the method.
std::uint32_t RingLinesFor(std::int32_t sourceHeight, std::int32_t destHeight,
                           std::int32_t batchRows, int method) {
  const double scale = static_cast<double>(sourceHeight) / destHeight;
  const double window =
      method == kResampleLanczos3 ? 6.0 * std::max(1.0, scale) + 2.0 : 4.0;  // cubic's 4 at most
  const double lines = std::ceil(batchRows * scale + window) + 2.0;
  return static_cast<std::uint32_t>(std::min<double>(lines, sourceHeight));
}

// The turned picture a band of its columns at a time: the source lines those columns are made
// of pass through a ring, and each band is copied out of the ring turned, so that the engines
// read it as rows of the turned picture.
class TurnedBands {
 public:
  TurnedBands(const LineStream& stream, int turnCode)
      : stream_(stream),
        columnsFollowLines_(turnCode == kTransformCounterClockwise ||
                            turnCode == kTransformTranspose),
        rowsFromLeft_(turnCode == kTransformClockwise || turnCode == kTransformTranspose),
        lineBytes_(DibRowBytes(static_cast<std::uint32_t>(stream.width), 24)) {}

  StreamResult failure() const { return failure_; }

  // The source lines turned columns first .. last are made of, in the order they come.
  detail::LineSpan LinesOf(const detail::ColumnSpan& columns) const {
    if (columnsFollowLines_) return {columns.first, columns.last};
    return {LineOf(columns.last), LineOf(columns.first)};
  }

  // Room for bands of at most `columns` turned columns, and a ring of `lines` source lines;
  // false without memory.
  bool Reserve(std::int32_t columns, std::int32_t lines) {
    ringLines_ = lines;
    bandRowBytes_ = DibRowBytes(static_cast<std::uint32_t>(columns), 24);
    try {
      if (!detail::WorkingMemoryAllowed()) throw std::bad_alloc();
      ring_.resize(static_cast<std::size_t>(lines) * lineBytes_);
      band_.resize(static_cast<std::size_t>(stream_.width) * bandRowBytes_);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // Columns first .. last of the turned picture, its top row first; false when a line could
  // not be had. The ring holds every line the columns are made of.
  bool Fill(const detail::ColumnSpan& columns) {
    for (const std::int32_t last = LinesOf(columns).highest; fed_ <= last; ++fed_) {
      if (!stream_.next(RingLine(fed_))) {
        failure_ = StreamResult::kSourceFailed;
        return false;
      }
    }
    const auto turnedHeight = static_cast<std::size_t>(stream_.width);
    for (std::int32_t u = columns.first; u <= columns.last; ++u) {
      const std::uint8_t* line = RingLine(columnsFollowLines_ ? u : LineOf(u));
      std::uint8_t* out = band_.data() + 3 * static_cast<std::size_t>(u - columns.first);
      // Row v of the turned picture is source column v, or the one as far from the right.
      const std::uint8_t* in = rowsFromLeft_ ? line : line + 3 * (turnedHeight - 1);
      const std::ptrdiff_t step = rowsFromLeft_ ? 3 : -3;
      for (std::size_t v = 0; v < turnedHeight; ++v, in += step, out += bandRowBytes_) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
    return true;
  }

  detail::ColumnWindow Window(std::int32_t begin, std::int32_t end,
                              const detail::ColumnSpan& columns) const {
    return {begin, end, columns.first, band_.data(), bandRowBytes_};
  }

 private:
  // The source line that turned column u is made of, when the columns run against the lines.
  std::int32_t LineOf(std::int32_t u) const { return stream_.height - 1 - u; }
  std::uint8_t* RingLine(std::int32_t line) {
    return ring_.data() + static_cast<std::size_t>(line % ringLines_) * lineBytes_;
  }

  const LineStream& stream_;
  bool columnsFollowLines_;  // turned column u is source line u, else line height - 1 - u
  bool rowsFromLeft_;        // turned row v is source column v, else column width - 1 - v
  std::uint64_t lineBytes_;
  std::int32_t ringLines_ = 1;
  std::uint64_t bandRowBytes_ = 0;
  std::vector<std::uint8_t> ring_;  // source line f at f modulo ringLines_
  std::vector<std::uint8_t> band_;  // the turned columns of one band, top row first
  std::int32_t fed_ = 0;
  StreamResult failure_ = StreamResult::kDone;
};

}  // namespace

BgrPixel FetchClampedPixel(const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                           std::uint64_t rowBytes, std::int32_t height, std::int32_t width,
                           bool downward) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x > width - 1) x = width - 1;
  if (y > height - 1) y = height - 1;
  const std::uint64_t row = static_cast<std::uint64_t>(downward ? height - 1 - y : y);
  const std::uint8_t* p = pixels + row * rowBytes + 3 * static_cast<std::uint64_t>(x);
  return BgrPixel{p[0], p[1], p[2]};
}

ResampleThreadLimit::ResampleThreadLimit(int threads) : previous_(threadLimit) {
  threadLimit = threads;
}

ResampleThreadLimit::~ResampleThreadLimit() { threadLimit = previous_; }

namespace detail {

int ResampleDibTuned(const BitmapInfoHeader& sourceHeader, const std::uint8_t* sourcePixels,
                     const BitmapInfoHeader& destHeader, std::uint8_t* destPixels, int method,
                     ProgressCallback progress, std::intptr_t userData,
                     const ResampleTuning& tuning) {
  if (sourceHeader.biBitCount != 24 || destHeader.biBitCount != 24) return 0;
  if (destHeader.biHeight < 0 || destHeader.biWidth < 0) return 0;
  // An empty source would leave the clamping fetch nothing to read.
  if (sourceHeader.biWidth < 1 || sourceHeader.biHeight == 0 ||
      sourceHeader.biHeight == INT32_MIN || sourcePixels == nullptr) {
    return 0;
  }
  if (method < kResampleNearest || method > kResampleLanczos3 || tuning.stripColumns < 1) return 0;
  const std::int32_t destWidth = destHeader.biWidth;
  const std::int32_t destHeight = destHeader.biHeight;
  if (destPixels == nullptr && destWidth > 0 && destHeight > 0) return 0;
  if (progress == nullptr) progress = NoProgress;

  SourcePicture source;
  source.pixels = sourcePixels;
  source.width = sourceHeader.biWidth;
  source.downward = sourceHeader.biHeight < 0;
  source.height = source.downward ? -sourceHeader.biHeight : sourceHeader.biHeight;
  source.rowBytes = DibRowBytes(static_cast<std::uint32_t>(source.width), 24);
  // Column offsets are kept in 32 bits; no picture the program can hold has wider rows.
  if (source.rowBytes > UINT32_MAX) return 0;

  const DestinationRows dest{destPixels, DibRowBytes(static_cast<std::uint32_t>(destWidth), 24)};
  auto engines = MakeEngines(source, dest, destWidth, destHeight, method, tuning);
  if (engines.empty()) return 0;
  RunBatches(destHeight, progress, userData, [&](std::int32_t from, std::int32_t to) {
    RunRows(engines, from, to);
    return to - from;
  });
  return 1;
}

StreamResult ResampleLinesTuned(const LineStream& stream, std::int32_t destWidth,
                                std::int32_t destHeight, int method, ProgressCallback progress,
                                std::intptr_t userData, const ResampleTuning& tuning) {
  if (stream.width < 1 || stream.height < 1 || destWidth < 1 || destHeight < 1 ||
      method < kResampleNearest || method > kResampleLanczos3 || tuning.stripColumns < 1 ||
      tuning.batchRows < 1) {
    return StreamResult::kRefused;
  }
  const std::uint64_t sourceRowBytes = DibRowBytes(static_cast<std::uint32_t>(stream.width), 24);
  const std::uint64_t destRowBytes = DibRowBytes(static_cast<std::uint32_t>(destWidth), 24);
  if (sourceRowBytes > UINT32_MAX) return StreamResult::kRefused;
  if (progress == nullptr) progress = NoProgress;

  const std::int32_t batchRows = std::min(tuning.batchRows, destHeight);
  const std::uint32_t ringLines = RingLinesFor(stream.height, destHeight, batchRows, method);
  std::vector<std::uint8_t> sourceRing, rowRing;
  try {
    if (!WorkingMemoryAllowed()) throw std::bad_alloc();
    sourceRing.resize(ringLines * sourceRowBytes);
    rowRing.resize(static_cast<std::uint64_t>(batchRows) * destRowBytes);
  } catch (const std::bad_alloc&) {
    return StreamResult::kNoMemory;
  }
  SourcePicture source{sourceRing.data(), stream.width,    stream.height,
                       sourceRowBytes,    stream.topFirst, ringLines};
  const DestinationRows dest{rowRing.data(), destRowBytes, static_cast<std::uint32_t>(batchRows)};
  auto engines = MakeEngines(source, dest, destWidth, destHeight, method, tuning);
  if (engines.empty()) return StreamResult::kNoMemory;

  LineStreamer streamer(stream, destHeight, batchRows, ringLines, sourceRing.data(), rowRing.data(),
                        destRowBytes);
  switch (RunBatches(destHeight, progress, userData, [&](std::int32_t from, std::int32_t to) {
    return streamer.Batch(engines, from, to);
  })) {
    case BatchesEnd::kDone:
      return StreamResult::kDone;
    case BatchesEnd::kStopped:
      return StreamResult::kStopped;
    case BatchesEnd::kFailed:
      break;
  }
  return streamer.failure();
}

StreamResult ResampleTurnedLinesTuned(const LineStream& stream, int turnCode,
                                      std::int32_t destWidth, std::int32_t destHeight,
                                      std::uint8_t* destPixels, int method,
                                      ProgressCallback progress, std::intptr_t userData,
                                      const ResampleTuning& tuning) {
  const bool quarterTurn = turnCode == kTransformClockwise ||
                           turnCode == kTransformCounterClockwise ||
                           turnCode == kTransformTranspose || turnCode == kTransformTransverse;
  if (!quarterTurn || !stream.topFirst || stream.width < 1 || stream.height < 1 || destWidth < 1 ||
      destHeight < 1 || destPixels == nullptr || method < kResampleNearest ||
      method > kResampleLanczos3 || tuning.stripColumns < 1 || tuning.bandColumns < 1) {
    return StreamResult::kRefused;
  }
  if (DibRowBytes(static_cast<std::uint32_t>(stream.height), 24) > UINT32_MAX) {
    return StreamResult::kRefused;
  }
  if (progress == nullptr) progress = NoProgress;

  // The turned picture is as wide as the source is high; its columns come as the lines do.
  SourcePicture turned{nullptr, stream.height, stream.width, 0, true, 0};
  const DestinationRows dest{destPixels, DibRowBytes(static_cast<std::uint32_t>(destWidth), 24)};
  auto engines = MakeEngines(turned, dest, destWidth, destHeight, method, tuning);
  if (engines.empty()) return StreamResult::kNoMemory;

  // Bands are made in the order their lines come: from the left when the turned picture's
  // columns follow the lines, else from the right.
  const bool fromLeft = turnCode == kTransformCounterClockwise || turnCode == kTransformTranspose;
  const std::int32_t bands = (destWidth + tuning.bandColumns - 1) / tuning.bandColumns;
  const auto bandOf = [&](std::int32_t k) -> std::pair<std::int32_t, std::int32_t> {
    if (fromLeft)
      return {k * tuning.bandColumns, std::min(destWidth, (k + 1) * tuning.bandColumns)};
    return {std::max(0, destWidth - (k + 1) * tuning.bandColumns),
            destWidth - k * tuning.bandColumns};
  };
  // The ring keeps every line fed that a later band may still read.
  TurnedBands turnedBands(stream, turnCode);
  std::int32_t widest = 1, ringLines = 1, fedUpTo = 0;
  for (std::int32_t k = 0; k < bands; ++k) {
    const auto [begin, end] = bandOf(k);
    const detail::ColumnSpan columns = engines.front()->ColumnsOf(begin, end);
    const detail::LineSpan lines = turnedBands.LinesOf(columns);
    fedUpTo = std::max(fedUpTo, lines.highest);
    widest = std::max(widest, columns.last - columns.first + 1);
    ringLines = std::max(ringLines, fedUpTo - lines.lowest + 1);
  }
  if (!turnedBands.Reserve(widest, ringLines)) return StreamResult::kNoMemory;

  switch (RunBatches(bands, progress, userData, [&](std::int32_t k, std::int32_t) {
    const auto [begin, end] = bandOf(k);
    const detail::ColumnSpan columns = engines.front()->ColumnsOf(begin, end);
    if (!turnedBands.Fill(columns)) return 0;
    for (auto& engine : engines) engine->SetWindow(turnedBands.Window(begin, end, columns));
    RunRows(engines, 0, destHeight);
    return 1;
  })) {
    case BatchesEnd::kDone:
      return StreamResult::kDone;
    case BatchesEnd::kStopped:
      return StreamResult::kStopped;
    case BatchesEnd::kFailed:
      break;
  }
  return turnedBands.failure();
}

}  // namespace detail

int ResampleDib(const BitmapInfoHeader& sourceHeader, const std::uint8_t* sourcePixels,
                const BitmapInfoHeader& destHeader, std::uint8_t* destPixels, int method,
                ProgressCallback progress, std::intptr_t userData) {
  return detail::ResampleDibTuned(sourceHeader, sourcePixels, destHeader, destPixels, method,
                                  progress, userData, detail::ResampleTuning{});
}

StreamResult ResampleLines(const LineStream& stream, std::int32_t destWidth,
                           std::int32_t destHeight, int method, ProgressCallback progress,
                           std::intptr_t userData) {
  return detail::ResampleLinesTuned(stream, destWidth, destHeight, method, progress, userData,
                                    detail::ResampleTuning{});
}

StreamResult ResampleTurnedLines(const LineStream& stream, int turnCode, std::int32_t destWidth,
                                 std::int32_t destHeight, std::uint8_t* destPixels, int method,
                                 ProgressCallback progress, std::intptr_t userData) {
  return detail::ResampleTurnedLinesTuned(stream, turnCode, destWidth, destHeight, destPixels,
                                          method, progress, userData, detail::ResampleTuning{});
}

}  // namespace zel
