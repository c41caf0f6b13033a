#include "imagein/dib_image.h"

#include <cstdlib>

namespace zel {

DibBlock DibBlock::Allocate(std::size_t size) {
  // calloc(0) may answer null; a block always has at least one byte behind it.
  return Adopt(std::calloc(size == 0 ? 1 : size, 1), size);
}

DibBlock DibBlock::Adopt(void* memory, std::size_t size) {
  DibBlock block;
  block.p_.reset(static_cast<std::uint8_t*>(memory));
  block.size_ = memory ? size : 0;
  return block;
}

std::uint32_t DibImage::absHeight() const {
  const std::int64_t h = info().biHeight;
  return static_cast<std::uint32_t>(h < 0 ? -h : h);
}

std::uint8_t* DibImage::lineFromTop(std::uint32_t y) {
  const std::uint32_t row = isTopDown() ? y : absHeight() - 1 - y;
  return pixels.data() + row * rowBytes();
}

const std::uint8_t* DibImage::lineFromTop(std::uint32_t y) const {
  return const_cast<DibImage*>(this)->lineFromTop(y);
}

std::uint32_t StandardColorEntries(std::uint16_t bitCount) {
  return bitCount < 16 ? (std::uint32_t{1} << bitCount) : 0;
}

DibImage MakeDib(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                 std::uint32_t colorEntries) {
  DibImage image;
  if (width < 1 || height == 0 || height == INT32_MIN || colorEntries > 256) return image;
  const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  const std::uint64_t bytes = DibRowBytes(static_cast<std::uint32_t>(width), bitCount) * rows;
  if (bytes == 0 || bytes > kMaxDibBytes) return image;
  image.header = DibBlock::Allocate(sizeof(BitmapInfoHeader) + 4 * colorEntries);
  image.pixels = DibBlock::Allocate(bytes);
  if (image.empty()) return DibImage{};
  BitmapInfoHeader& h = image.info();
  h = BitmapInfoHeader{};
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = bitCount;
  return image;
}

}  // namespace zel
