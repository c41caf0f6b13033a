// What the resampling methods share inside the engine: the source picture as the engines read
// it, and the interface through which ResampleDib hands rows to them on several threads.
#pragma once

#include <cstdint>

namespace zel::detail {

// The row loops are compiled a second time for AVX2 where the compiler can pick the variant at
// load time: wider vectors, the same operations in every lane, so the same bytes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(ZEL_NO_VECTOR_CLONES)
#define ZEL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZEL_VECTOR_CLONES
#endif

struct SourcePicture {
  const std::uint8_t* pixels;
  std::int32_t width;
  std::int32_t height;  // absolute
  std::uint64_t rowBytes;
  bool downward;

  // Line y counted from the lowest line; y is already inside the picture.
  const std::uint8_t* Line(std::int32_t y) const {
    const std::uint64_t row = downward ? static_cast<std::uint64_t>(height - 1 - y) : y;
    return pixels + row * rowBytes;
  }
};

// Computes destination rows, each from the source alone, so that any split of the rows between
// engines on several threads gives the same bytes. An engine is used by one thread at a time.
class RowEngine {
 public:
  virtual ~RowEngine() = default;
  // Writes destination memory row i (counted from the lowest line).
  virtual void Row(std::int32_t i) = 0;
};

}  // namespace zel::detail
