// The stored form of a Windows bitmap file, shared by the BMP reader and writer: a 14-byte file
// header, a 40-byte info header (also the head of every picture's header block), an optional
// colour table and the pixel rows. All numbers little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zel {

// The 40-byte info header, as the header block of a picture holds it in memory.
struct BitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the stored header is 40 bytes");

// One colour-table entry.
struct RgbQuad {
  std::uint8_t blue, green, red, reserved;
};
static_assert(sizeof(RgbQuad) == 4);

namespace bmp {

inline constexpr std::size_t kFileHeaderBytes = 14;
inline constexpr std::size_t kInfoHeaderBytes = 40;
inline constexpr std::size_t kHeadBytes = kFileHeaderBytes + kInfoHeaderBytes;

// biCompression values.
inline constexpr std::uint32_t kUncompressed = 0;
inline constexpr std::uint32_t kBitFields = 3;

// The file header's fields that are used: the "BM" signature and the pixel rows' offset.
struct FileHeader {
  bool signatureBM = false;
  std::uint32_t fileSize = 0;
  std::uint32_t pixelOffset = 0;
};

// Both headers as they lie at the start of a file.
using Head = std::array<std::uint8_t, kHeadBytes>;

FileHeader LoadFileHeader(const Head& head);
BitmapInfoHeader LoadInfoHeader(const Head& head);

// The head of a file: "BM", the file size, reserved words 0, the pixel offset, then `info` as it
// is given.
Head StoreHead(const FileHeader& file, const BitmapInfoHeader& info);

}  // namespace bmp
}  // namespace zel
