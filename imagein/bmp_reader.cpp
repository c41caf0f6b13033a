#include "imagein/bmp_reader.h"

#include <array>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/host.h"

namespace zel {
namespace {

bool ReadHead(ByteSource& source, bmp::Head& head) {
  return source.Seek(0) && ReadExact(source, head.data(), head.size());
}

// Bit-field masks are taken only when they describe the layout that uncompressed pixels of the
// same depth have anyway. In a 40-byte header they follow it; in the longer headers they are its
// next fields: at file offset 54 either way.
bool HasPlainMasks(ByteSource& source, std::uint16_t bits) {
  std::array<std::uint8_t, 12> masks{};
  if (!source.Seek(bmp::kHeadBytes) || !ReadExact(source, masks.data(), masks.size())) {
    return false;
  }
  const std::uint32_t red = platform::LoadLe32(&masks[0]);
  const std::uint32_t green = platform::LoadLe32(&masks[4]);
  const std::uint32_t blue = platform::LoadLe32(&masks[8]);
  if (bits == 16) return red == 0x7C00 && green == 0x03E0 && blue == 0x001F;
  return red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF;
}

// Reads `size` bytes at `offset` into `out`. A source that ends early leaves the rest as it was
// (zero); only a read error fails.
bool ReadAt(ByteSource& source, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  return !source.Seek(offset) || source.Read(out, size) >= 0;
}

bool ReadExactAt(ByteSource& source, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  return source.Seek(offset) && ReadExact(source, out, size);
}

// True when the file holds every byte of the pixel rows: a file cut short would otherwise cost
// the memory of a picture it does not hold.
bool HoldsPixels(ByteSource& source, std::uint64_t offset, std::uint64_t bytes) {
  if (!source.Seek(0)) return false;
  const std::optional<std::uint64_t> size = source.Remaining();
  return !size || (offset <= *size && bytes <= *size - offset);
}

}  // namespace

LoadResult ReadBmpFile(ByteSource& source, DibImage& image, std::uint64_t maxPixels) {
  image = DibImage{};
  bmp::Head head;
  if (!ReadHead(source, head)) return LoadResult::kNotThisFormat;
  const bmp::FileHeader file = bmp::LoadFileHeader(head);
  BitmapInfoHeader info = bmp::LoadInfoHeader(head);
  const std::optional<DibLayout> layout = LayoutOf(info);
  if (!file.signatureBM || info.biSize < bmp::kInfoHeaderBytes ||
      !IsStandardDepth(info.biBitCount)) {
    return LoadResult::kNotThisFormat;
  }
  // A header of a sound size whose rows LayoutOf refuses describes more than a picture may hold.
  const bool soundSize = info.biWidth > 0 && info.biHeight != 0 && info.biHeight != INT32_MIN;
  if (soundSize && !WithinPixelLimit(info.biWidth, info.biHeight, maxPixels)) {
    return LoadResult::kTooLarge;
  }
  if (soundSize && !layout) return LoadResult::kOverMemoryLimit;
  if (!layout) return LoadResult::kNotThisFormat;
  if (info.biCompression == bmp::kBitFields && (info.biBitCount == 16 || info.biBitCount == 32) &&
      HasPlainMasks(source, info.biBitCount)) {
    info.biCompression = bmp::kUncompressed;
  }
  if (info.biCompression != bmp::kUncompressed) return LoadResult::kNotThisFormat;
  if (!HoldsPixels(source, file.pixelOffset, layout->imageBytes)) return LoadResult::kCutShort;

  const std::uint32_t entries = StandardColorEntries(info.biBitCount);
  const std::uint64_t tableOffset = bmp::kFileHeaderBytes + std::uint64_t{info.biSize};
  info.biSize = bmp::kInfoHeaderBytes;

  DibImage result;
  result.header = DibBlock::Allocate(bmp::kInfoHeaderBytes + 4 * entries);
  if (result.header.empty()) return LoadResult::kOutOfMemory;
  std::memcpy(result.header.data(), &info, bmp::kInfoHeaderBytes);
  // A short table leaves the missing entries zero, like short pixel data.
  if (entries > 0 &&
      !ReadAt(source, tableOffset, result.header.data() + bmp::kInfoHeaderBytes, 4 * entries)) {
    return LoadResult::kNotThisFormat;
  }
  result.pixels = DibBlock::Allocate(static_cast<std::size_t>(layout->imageBytes));
  if (result.pixels.empty()) return LoadResult::kOutOfMemory;
  if (!ReadExactAt(source, file.pixelOffset, result.pixels.data(), result.pixels.size())) {
    return LoadResult::kCutShort;
  }
  image = std::move(result);
  return LoadResult::kLoaded;
}

LoadResult ReadBmpFile(std::string_view path, DibImage& image, std::uint64_t maxPixels) {
  image = DibImage{};
  const auto read = WithFileSource(
      path, [&](ByteSource& source) { return ReadBmpFile(source, image, maxPixels); });
  return read.value_or(LoadResult::kCannotOpen);
}

int ReadBmpInfo(ByteSource& source, PictureInfoRecord& record) {
  bmp::Head head;
  if (!ReadHead(source, head)) return 0;
  const BitmapInfoHeader info = bmp::LoadInfoHeader(head);
  if (info.biPlanes != 1 || info.biSize < bmp::kInfoHeaderBytes) return 0;
  record.left = 0;
  record.top = 0;
  record.width = info.biWidth;
  record.height = info.biHeight;
  record.xDensity = info.biXPelsPerMeter;
  record.yDensity = info.biYPelsPerMeter;
  record.bitDepth = static_cast<std::int16_t>(info.biBitCount);
  record.text.reset();
  return 1;
}

int ReadBmpInfo(std::string_view path, PictureInfoRecord& record) {
  return WithFileSource(path, [&](ByteSource& source) { return ReadBmpInfo(source, record); })
      .value_or(0);
}

}  // namespace zel
