// A picture in memory: a device-independent bitmap held in two blocks, the header (a
// BitmapInfoHeader and its colour table) and the pixel rows. The built-in readers and the
// plug-ins produce exactly this form, and every consumer accepts both row orders:
//   - biHeight > 0: rows stored upward (the first row is the picture's bottom line);
//   - biHeight < 0: rows stored downward (the first row is the top line).
// Rows are padded to a multiple of 4 bytes; 24-bit pixels are blue, green, red; pixels below
// 16 bits are indexes into the colour table of 4-byte entries blue, green, red, 0.
//
// Blocks are plain heap memory obtained with calloc/malloc and released with free, which is also
// what a plug-in uses for the blocks it hands back, so one owner type serves both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "codec/bmp_format.h"

namespace zel {

// Bytes of one stored row: ((width * bitCount + 31) / 32) * 4, computed in 64 bits.
constexpr std::uint64_t DibRowBytes(std::uint64_t width, std::uint32_t bitCount) {
  return (width * bitCount + 31) / 32 * 4;
}

// The largest pixel block any reader or routine makes: 1 GiB. Pictures beyond this are refused
// instead of being handed to code that would allocate without bound.
inline constexpr std::uint64_t kMaxDibBytes = std::uint64_t{1} << 30;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// One owned block of heap memory.
class DibBlock {
 public:
  DibBlock() = default;
  // A zero-filled block; empty when the memory cannot be had.
  [[nodiscard]] static DibBlock Allocate(std::size_t size);
  // Takes over a block obtained with malloc/calloc (a plug-in's), of the given size.
  [[nodiscard]] static DibBlock Adopt(void* memory, std::size_t size);

  std::uint8_t* data() { return p_.get(); }
  const std::uint8_t* data() const { return p_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return !p_; }
  void reset() {
    p_.reset();
    size_ = 0;
  }
  // Gives the memory up to a caller who frees it with free().
  std::uint8_t* release() {
    size_ = 0;
    return p_.release();
  }

 private:
  std::unique_ptr<std::uint8_t, FreeDeleter> p_;
  std::size_t size_ = 0;
};

struct DibImage {
  DibBlock header;  // BitmapInfoHeader, then the colour table
  DibBlock pixels;  // |biHeight| rows of RowBytes() bytes

  bool IsEmpty() const { return header.empty() || pixels.empty(); }
  // The header lives at the start of a calloc'd block, which is aligned for it.
  BitmapInfoHeader& Info() { return *reinterpret_cast<BitmapInfoHeader*>(header.data()); }
  const BitmapInfoHeader& Info() const {
    return *reinterpret_cast<const BitmapInfoHeader*>(header.data());
  }
  RgbQuad* ColorTable() { return reinterpret_cast<RgbQuad*>(header.data() + Info().biSize); }
  const RgbQuad* ColorTable() const {
    return reinterpret_cast<const RgbQuad*>(header.data() + Info().biSize);
  }
  std::int32_t Width() const { return Info().biWidth; }
  std::uint32_t AbsHeight() const;  // |biHeight|, safe for INT32_MIN
  bool IsTopDown() const { return Info().biHeight < 0; }
  std::uint64_t RowBytes() const {
    return DibRowBytes(static_cast<std::uint32_t>(Width()), Info().biBitCount);
  }
  // The stored row that shows picture line y (0 = top), whatever the row order.
  std::uint8_t* LineFromTop(std::uint32_t y);
  const std::uint8_t* LineFromTop(std::uint32_t y) const;
};

// The pixel rows a header describes.
struct DibLayout {
  std::uint32_t width = 0;
  std::uint32_t rows = 0;  // |biHeight|
  std::uint64_t rowBytes = 0;
  std::uint64_t imageBytes = 0;  // rows x rowBytes
};

// The one check of a picture header, wherever a header comes from (a file, a plug-in, a caller):
// the layout when the width is at least 1, the height neither 0 nor INT32_MIN, the depth 1 to 64
// bits and the rows within kMaxDibBytes; otherwise nullopt. Readers and routines that take fewer
// depths say so with IsStandardDepth or their own test.
[[nodiscard]] std::optional<DibLayout> LayoutOf(const BitmapInfoHeader& header);
// As above for a whole image: also nullopt unless the header block holds the 40-byte header and
// the pixel block every row.
[[nodiscard]] std::optional<DibLayout> LayoutOf(const DibImage& image);

// The depths the built-in readers deliver and plug-ins may hand over: 1, 4, 8, 16, 24 and 32.
bool IsStandardDepth(std::uint16_t bitCount);

// A new image with a 40-byte header, a colour table of `colorEntries` zeroed entries and zeroed
// pixels; empty when LayoutOf refuses the size or more than 256 entries are asked for, or the
// memory cannot be had.
[[nodiscard]] DibImage MakeDib(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                               std::uint32_t colorEntries);

// Sizes a header block must have for its depth: 40 + 4 * entries (2^bitCount below 16 bits).
std::uint32_t StandardColorEntries(std::uint16_t bitCount);

}  // namespace zel
