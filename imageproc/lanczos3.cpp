// The arithmetic: source bytes times 14-bit weights are summed in 32 bits (the vertical pass),
// rounded to a 16-bit line with 6 fraction bits, and that line times 14-bit weights is summed in
// 32 bits again (the horizontal pass) and rounded to a byte. Lanczos-3 weights of one index add up
// to 1 and their magnitudes to less than 1.3, so the line holds -50 .. 330 (times 64) and no sum
// comes near the limits of its type. Integer sums do not depend on their order, so the compiler
// may vectorise them any way it likes.
#include "imageproc/lanczos3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <numbers>

#include "imagein/dib_image.h"
#include "imageproc/working_memory.h"

namespace zel::detail {
namespace {

constexpr std::int32_t kWeightOne = 1 << kLanczosWeightBits;
constexpr int kLineFractionBits = 6;
constexpr int kLineShift = kLanczosWeightBits - kLineFractionBits;
constexpr int kOutputShift = kLanczosWeightBits + kLineFractionBits;
// Eight 16-bit weights fill a 16-byte vector.
constexpr std::int32_t kTapMultiple = 8;

// The Lanczos-3 kernel: sinc(t) * sinc(t / 3) for |t| < 3.
double Lanczos3(double t) {
  t = std::abs(t);
  if (t >= 3.0) return 0.0;
  if (t < 1e-9) return 1.0;
  const double pt = std::numbers::pi * t;
  return 3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt);
}

// Double weights in fixed point, each rounded with what the rounding of the ones before it left
// over, so that the sum is exactly kWeightOne and no weight is more than 1 off. Many weights below
// one half, as in a reduction of thousands to one, become a spread of ones rather than all zeros.
void Quantise(const std::vector<double>& weights, double sum, std::int16_t* out) {
  double running = 0.0;
  std::int64_t before = 0;
  for (std::size_t k = 0; k < weights.size(); ++k) {
    running += weights[k] / sum * kWeightOne;
    const std::int64_t now = std::llround(running);
    out[k] = static_cast<std::int16_t>(now - before);
    before = now;
  }
}

inline std::int16_t LineValue(std::int32_t sum) {
  return static_cast<std::int16_t>(
      std::clamp((sum + (1 << (kLineShift - 1))) >> kLineShift, -32768, 32767));
}

inline std::uint8_t OutputByte(std::int32_t sum) {
  return static_cast<std::uint8_t>(
      std::clamp((sum + (1 << (kOutputShift - 1))) >> kOutputShift, 0, 255));
}

// acc[k] += wa * a[k] + wb * b[k]. A function of its own: jammed into the loop over the lines of
// the window (-O3 does that), it would not be vectorised.
[[gnu::noinline]] ZEL_VECTOR_CLONES void AddTwoLines(const std::uint8_t* __restrict a,
                                                     std::int32_t wa,
                                                     const std::uint8_t* __restrict b,
                                                     std::int32_t wb, std::size_t n,
                                                     std::int32_t* __restrict acc) {
  for (std::size_t k = 0; k < n; ++k) acc[k] += wa * a[k] + wb * b[k];
}

// acc[k] = sum over the window of weight * line[offset + k], for the n values of one chunk. Lines
// are added two at a time, which halves the trips through acc.
void WeighLines(const std::uint8_t* const* lines, const std::int16_t* weights, std::int32_t count,
                std::size_t offset, std::size_t n, std::int32_t* acc) {
  std::fill_n(acc, n, 0);
  std::int32_t t = 0;
  if (count % 2 == 1) {
    // The first line of an odd window goes with a second weight of 0.
    AddTwoLines(lines[0] + offset, weights[0], lines[0] + offset, 0, n, acc);
    t = 1;
  }
  for (; t < count; t += 2) {
    AddTwoLines(lines[t] + offset, weights[t], lines[t + 1] + offset, weights[t + 1], n, acc);
  }
}

// The interleaved sums of `pixels` pixels, as a line value per colour plane.
ZEL_VECTOR_CLONES void SplitPlanes(const std::int32_t* __restrict acc, std::size_t pixels,
                                   std::int16_t* __restrict blue, std::int16_t* __restrict green,
                                   std::int16_t* __restrict red) {
  for (std::size_t x = 0; x < pixels; ++x) {
    blue[x] = LineValue(acc[3 * x]);
    green[x] = LineValue(acc[3 * x + 1]);
    red[x] = LineValue(acc[3 * x + 2]);
  }
}

// The horizontal pass of one line into n output pixels; the planes begin at source column
// `origin`.
ZEL_VECTOR_CLONES void FilterColumns(const std::int16_t* blue, const std::int16_t* green,
                                     const std::int16_t* red, const std::int32_t* first,
                                     std::int32_t origin, const std::int16_t* weights,
                                     std::int32_t taps, std::int32_t n,
                                     std::uint8_t* __restrict out) {
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int16_t* __restrict w = weights + static_cast<std::size_t>(j) * taps;
    const std::int16_t* __restrict b = blue + (first[j] - origin);
    const std::int16_t* __restrict g = green + (first[j] - origin);
    const std::int16_t* __restrict r = red + (first[j] - origin);
    std::int32_t sb = 0, sg = 0, sr = 0;
    for (std::int32_t t = 0; t < taps; ++t) {
      sb += w[t] * b[t];
      sg += w[t] * g[t];
      sr += w[t] * r[t];
    }
    out[3 * j] = OutputByte(sb);
    out[3 * j + 1] = OutputByte(sg);
    out[3 * j + 2] = OutputByte(sr);
  }
}

class Lanczos3Engine final : public RowEngine {
 public:
  Lanczos3Engine(const SourcePicture& source, const DestinationRows& dest,
                 std::shared_ptr<const Lanczos3Tables> tables)
      : src_(source), dest_(dest), tables_(std::move(tables)) {
    if (!WorkingMemoryAllowed()) throw std::bad_alloc();
    // The horizontal pass reads `taps` values from every window's first pixel; past the
    // picture's width they are zeros, which weigh nothing.
    planeSize_ = static_cast<std::size_t>(src_.width) + tables_->columns.taps;
    planes_.assign(3 * planeSize_, 0);
    lines_.resize(static_cast<std::size_t>(std::max(tables_->rows.taps, 1)));
    const auto destWidth = static_cast<std::int32_t>(tables_->columns.first.size());
    SetWindow({0, destWidth, 0, source.pixels, source.rowBytes});
  }

  void Row(std::int32_t i) override {
    const Lanczos3Axis& columns = tables_->columns;
    const Lanczos3Axis& rows = tables_->rows;
    if (window_.end <= window_.begin) return;
    const std::int32_t first = rows.first[i];
    const std::int32_t count = rows.count[i];
    const std::int16_t* weights = rows.weights.data() + static_cast<std::size_t>(i) * rows.taps;
    for (std::int32_t t = 0; t < count; ++t) lines_[t] = src_.Line(first + t);

    std::int16_t* blue = planes_.data();
    std::int16_t* green = blue + planeSize_;
    std::int16_t* red = green + planeSize_;
    // The vertical pass over the columns the window reads, in chunks that stay in the
    // first-level cache while every line of the window is added to them.
    const auto skipped = static_cast<std::size_t>(read_.first - src_.firstColumn);
    const auto pixels = static_cast<std::size_t>(read_.last - read_.first + 1);
    for (std::size_t x0 = 0; x0 < pixels; x0 += kChunkPixels) {
      const std::size_t n = std::min(kChunkPixels, pixels - x0);
      WeighLines(lines_.data(), weights, count, 3 * (skipped + x0), 3 * n, acc_.data());
      SplitPlanes(acc_.data(), n, blue + x0, green + x0, red + x0);
    }
    const auto begin = static_cast<std::size_t>(window_.begin);
    FilterColumns(blue, green, red, columns.first.data() + begin, read_.first,
                  columns.weights.data() + begin * static_cast<std::size_t>(columns.taps),
                  columns.taps, window_.end - window_.begin, dest_.Row(i) + 3 * begin);
  }

  LineSpan LinesOf(std::int32_t i) const override {
    const Lanczos3Axis& rows = tables_->rows;
    return {rows.first[i], rows.first[i] + rows.count[i] - 1};
  }

  ColumnSpan ColumnsOf(std::int32_t begin, std::int32_t end) const override {
    const Lanczos3Axis& columns = tables_->columns;
    ColumnSpan span{INT32_MAX, -1};
    for (std::int32_t j = begin; j < end; ++j) {
      span.first = std::min(span.first, columns.first[j]);
      span.last = std::max(span.last, columns.first[j] + columns.count[j] - 1);
    }
    return span;
  }

  void SetWindow(const ColumnWindow& window) override {
    window_ = window;
    src_.firstColumn = window.firstSourceColumn;
    src_.pixels = window.pixels;
    src_.rowBytes = window.rowBytes;
    if (window.end > window.begin) read_ = ColumnsOf(window.begin, window.end);
  }

 private:
  static constexpr std::size_t kChunkPixels = 256;

  SourcePicture src_;
  DestinationRows dest_;
  std::shared_ptr<const Lanczos3Tables> tables_;
  ColumnWindow window_{};
  ColumnSpan read_{};                       // the source columns the window's columns read
  std::vector<const std::uint8_t*> lines_;  // the source lines of the current row's window
  std::array<std::int32_t, 3 * kChunkPixels> acc_;
  std::vector<std::int16_t> planes_;  // blue, green and red of the vertical pass, apart
  std::size_t planeSize_ = 0;
};

}  // namespace

Lanczos3Axis BuildLanczos3Axis(std::int32_t sourceSize, std::int32_t destSize) {
  Lanczos3Axis axis;
  if (destSize <= 0 || sourceSize <= 0) return axis;
  const double scale = static_cast<double>(sourceSize) / destSize;
  const double stretch = std::max(1.0, scale);
  const double support = 3.0 * stretch;
  // The integers strictly within `support` of a position, no more than the picture holds.
  const auto widest =
      static_cast<std::int32_t>(std::min<double>(sourceSize, std::floor(2.0 * support) + 1.0));
  const auto outputs = static_cast<std::size_t>(destSize);
  axis.first.resize(outputs);
  axis.count.resize(outputs);
  axis.weights.assign(outputs * static_cast<std::size_t>(widest), 0);
  axis.taps = widest;

  std::vector<double> raw;
  std::vector<std::int16_t> fixed;
  const std::int64_t last = sourceSize - 1;
  for (std::size_t i = 0; i < outputs; ++i) {
    const double centre = (static_cast<double>(i) + 0.5) * scale - 0.5;
    const auto from = static_cast<std::int64_t>(std::floor(centre - support)) + 1;
    const auto to = static_cast<std::int64_t>(std::ceil(centre + support)) - 1;
    const std::int64_t lo = std::clamp<std::int64_t>(from, 0, last);
    const std::int64_t hi = std::clamp<std::int64_t>(to, 0, last);
    // Pixels beyond an edge are the edge pixel: their weights are added to it.
    raw.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
    double sum = 0.0;
    for (std::int64_t x = from; x <= to; ++x) {
      const double w = Lanczos3((static_cast<double>(x) - centre) / stretch);
      raw[static_cast<std::size_t>(std::clamp(x, lo, hi) - lo)] += w;
      sum += w;
    }
    fixed.resize(raw.size());
    Quantise(raw, sum, fixed.data());
    // Weights that rounded to 0 at either end cost time and change nothing.
    std::size_t begin = 0, end = fixed.size();
    while (end - begin > 1 && fixed[begin] == 0) ++begin;
    while (end - begin > 1 && fixed[end - 1] == 0) --end;
    axis.first[i] = static_cast<std::int32_t>(lo + static_cast<std::int64_t>(begin));
    axis.count[i] = static_cast<std::int32_t>(end - begin);
    std::copy(fixed.begin() + static_cast<std::ptrdiff_t>(begin),
              fixed.begin() + static_cast<std::ptrdiff_t>(end),
              axis.weights.begin() + static_cast<std::ptrdiff_t>(i * widest));
  }

  // The weights are repacked to the widest window actually used (an axis whose size does not
  // change takes one pixel), rounded up so that the horizontal pass runs in whole vectors.
  const std::int32_t used = *std::max_element(axis.count.begin(), axis.count.end());
  const std::int32_t taps = (used + kTapMultiple - 1) / kTapMultiple * kTapMultiple;
  if (taps != widest) {
    std::vector<std::int16_t> packed(outputs * static_cast<std::size_t>(taps), 0);
    for (std::size_t i = 0; i < outputs; ++i) {
      std::copy_n(axis.weights.begin() + static_cast<std::ptrdiff_t>(i * widest), used,
                  packed.begin() + static_cast<std::ptrdiff_t>(i * taps));
    }
    axis.weights = std::move(packed);
    axis.taps = taps;
  }
  return axis;
}

std::shared_ptr<const Lanczos3Tables> BuildLanczos3Tables(const SourcePicture& source,
                                                          std::int32_t destWidth,
                                                          std::int32_t destHeight) {
  if (!WorkingMemoryAllowed()) throw std::bad_alloc();
  auto tables = std::make_shared<Lanczos3Tables>();
  tables->columns = BuildLanczos3Axis(source.width, destWidth);
  tables->rows = BuildLanczos3Axis(source.height, destHeight);
  return tables;
}

std::unique_ptr<RowEngine> MakeLanczos3Engine(const SourcePicture& source,
                                              const DestinationRows& dest,
                                              std::shared_ptr<const Lanczos3Tables> tables) {
  return std::make_unique<Lanczos3Engine>(source, dest, std::move(tables));
}

}  // namespace zel::detail
