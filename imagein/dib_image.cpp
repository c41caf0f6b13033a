/*
 * Owns the two heap blocks of a bitmap and derives row geometry from its header. Allocate and
 * Adopt wrap memory that is later released with free. LayoutOf validates a header and computes the
 * row and total byte counts, and MakeDib combines both to build a zeroed image. LineFromTop maps a
 * top-based line number onto either stored row order.
 */
#include "imagein/dib_image.h"

#include <cstdlib>

#include "platform/memory.h"

namespace zel {
namespace {

// Pictures from this size on are worth huge pages: a 12-megapixel one takes 18 of them instead of
// 9 000 small ones.
constexpr std::size_t kHugePageBlockBytes = std::size_t{4} << 20;

}  // namespace

DibBlock DibBlock::Allocate(std::size_t size) {
  // calloc(0) may answer null; a block always has at least one byte behind it.
  DibBlock block = Adopt(std::calloc(size == 0 ? 1 : size, 1), size);
  // The advice is given only when calloc succeeded, since an empty block has no memory behind it.
  if (size >= kHugePageBlockBytes && !block.empty()) platform::AdviseHugePages(block.data(), size);
  return block;
}

DibBlock DibBlock::Adopt(void* memory, std::size_t size) {
  DibBlock block;
  block.p_.reset(static_cast<std::uint8_t*>(memory));
  // A null pointer leaves size 0, so size() never reports bytes that are not there.
  block.size_ = memory ? size : 0;
  return block;
}

std::uint32_t DibImage::AbsHeight() const {
  const std::int64_t h = Info().biHeight;
  // Negating in 64 bits lets INT32_MIN yield 2147483648 instead of overflowing.
  return static_cast<std::uint32_t>(h < 0 ? -h : h);
}

std::uint8_t* DibImage::LineFromTop(std::uint32_t y) {
  // Bottom-up rows are counted from the end: with 10 rows, y = 0 maps to stored row 9.
  const std::uint32_t row = IsTopDown() ? y : AbsHeight() - 1 - y;
  return pixels.data() + row * RowBytes();
}

const std::uint8_t* DibImage::LineFromTop(std::uint32_t y) const {
  return const_cast<DibImage*>(this)->LineFromTop(y);
}

std::optional<DibLayout> LayoutOf(const BitmapInfoHeader& h) {
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN) return std::nullopt;
  if (h.biBitCount < 1 || h.biBitCount > 64) return std::nullopt;
  DibLayout layout;
  layout.width = static_cast<std::uint32_t>(h.biWidth);
  layout.rows = h.biHeight < 0 ? static_cast<std::uint32_t>(-h.biHeight)
                               : static_cast<std::uint32_t>(h.biHeight);
  layout.rowBytes = DibRowBytes(layout.width, h.biBitCount);
  // Example: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 row bytes, and 2 rows give 24 bytes.
  layout.imageBytes = layout.rowBytes * layout.rows;
  if (layout.imageBytes > kMaxDibBytes) return std::nullopt;
  return layout;
}

std::optional<DibLayout> LayoutOf(const DibImage& image) {
  if (image.header.size() < sizeof(BitmapInfoHeader) || image.pixels.empty()) return std::nullopt;
  const std::optional<DibLayout> layout = LayoutOf(image.Info());
  if (!layout || layout->imageBytes > image.pixels.size()) return std::nullopt;
  return layout;
}

bool IsStandardDepth(std::uint16_t bitCount) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

std::uint32_t StandardColorEntries(std::uint16_t bitCount) {
  // 8 bits give 256 entries; 16 bits and more carry no table.
  return bitCount < 16 ? (std::uint32_t{1} << bitCount) : 0;
}

DibImage MakeDib(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                 std::uint32_t colorEntries) {
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = bitCount;
  const std::optional<DibLayout> layout = LayoutOf(h);
  if (!layout || colorEntries > 256) return DibImage{};
  DibImage image;
  // Both blocks come from calloc, so the colour table and the pixels start zeroed.
  image.header = DibBlock::Allocate(sizeof(BitmapInfoHeader) + 4 * colorEntries);
  image.pixels = DibBlock::Allocate(static_cast<std::size_t>(layout->imageBytes));
  if (image.IsEmpty()) return DibImage{};
  image.Info() = h;
  return image;
}

}  // namespace zel
