// What the resampling methods share inside the engine: the source picture as the engines read
// it, where they write, and the interface through which the resampler hands rows to them on
// several threads.
#pragma once

#include <cstdint>

namespace zel::detail {

// The row loops are compiled again for AVX2 and for AVX-512 (x86-64-v4), and the variant the
// processor can run is picked at load time: wider vectors, the same operations in every lane, so
// the same bytes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(ZEL_NO_VECTOR_CLONES)
#define ZEL_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define ZEL_VECTOR_CLONES
#endif

struct SourcePicture {
  const std::uint8_t* pixels;
  std::int32_t width;
  std::int32_t height;  // absolute
  std::uint64_t rowBytes;
  bool downward;
  // 0: every line is in memory. Otherwise the lines pass through a ring of this many rows, memory
  // row r holding stored row r modulo ringRows; a row engine then reads only lines its caller
  // has put there.
  std::uint32_t ringRows = 0;
  // The first column the lines hold: a picture seen through a window of its columns holds only
  // those a destination window reads, column x at Line(y) + 3 (x - firstColumn).
  std::int32_t firstColumn = 0;

  // Line y counted from the lowest line; y is already inside the picture.
  const std::uint8_t* Line(std::int32_t y) const {
    std::uint64_t row = downward ? static_cast<std::uint64_t>(height - 1 - y) : y;
    if (ringRows != 0) row %= ringRows;
    return pixels + row * rowBytes;
  }
};

// Where rows are written: destination row i (counted from the lowest line) at memory row i, or
// i modulo ringRows when that is not 0.
struct DestinationRows {
  std::uint8_t* pixels;
  std::uint64_t rowBytes;
  std::uint32_t ringRows = 0;

  std::uint8_t* Row(std::int32_t i) const {
    const auto row = static_cast<std::uint64_t>(ringRows != 0 ? i % ringRows : i);
    return pixels + row * rowBytes;
  }
};

// The source lines one destination row reads, counted from the lowest line.
struct LineSpan {
  std::int32_t lowest;
  std::int32_t highest;
};

// The source columns some destination columns read.
struct ColumnSpan {
  std::int32_t first;
  std::int32_t last;
};

// Destination columns begin .. end - 1, read from source lines that hold the columns from
// firstSourceColumn on: `pixels` and `rowBytes` take the place of the source picture's.
struct ColumnWindow {
  std::int32_t begin;
  std::int32_t end;
  std::int32_t firstSourceColumn;
  const std::uint8_t* pixels;
  std::uint64_t rowBytes;
};

// Computes destination rows, each from the source alone, so that any split of the rows between
// engines on several threads gives the same bytes. An engine is used by one thread at a time.
class RowEngine {
 public:
  virtual ~RowEngine() = default;
  // Writes destination row i (counted from the lowest line).
  virtual void Row(std::int32_t i) = 0;
  // The source lines row i reads. Both ends grow with i.
  virtual LineSpan LinesOf(std::int32_t i) const = 0;
  // The source columns destination columns begin .. end - 1 read, first and last.
  virtual ColumnSpan ColumnsOf(std::int32_t begin, std::int32_t end) const = 0;
  // From now on rows are written only in the window's columns (all of them until then), and
  // the source lines hold the columns from its first source column on, every one the window's
  // columns read.
  virtual void SetWindow(const ColumnWindow& window) = 0;
};

}  // namespace zel::detail
