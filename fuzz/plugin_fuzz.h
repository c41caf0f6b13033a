// One fuzz input through a decoder plug-in built into the target: GetPictureInfo and GetPicture on
// the bytes in memory, within the host's real pixel limit. Every byte of a delivered picture is
// read, as the host would, so that a block smaller than its header claims shows up.
#pragma once

#include <zelresize/spi.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "imagein/load_result.h"

namespace zel::fuzz {

inline int KeepGoing(int, int, intptr_t) { return 0; }

// `get` is the entry point that hands the picture over: GetPicture, or GetPreview.
inline void DecodeWithPlugin(const std::uint8_t* data, std::size_t size,
                             ZelSpiGetPictureFn get = GetPicture) {
  const char* source = reinterpret_cast<const char*>(data);
  const auto length = static_cast<intptr_t>(size);

  // The host's own pixel limit, checked as the host checks it: a picture whose declared size is
  // over it is never decoded.
  ZelSpiPictureInfo info{};
  const int declared = GetPictureInfo(source, length, ZEL_SPI_INPUT_MEMORY, &info);
  std::free(info.text);
  if (declared == ZEL_SPI_OK && !WithinPixelLimit(info.width, info.height, kDefaultMaxPixels)) {
    return;
  }

  void* header = nullptr;
  void* pixels = nullptr;
  if (get(source, length, ZEL_SPI_INPUT_MEMORY, &header, &pixels, KeepGoing, 0) == 0) {
    ZelSpiBitmapInfoHeader h;
    std::memcpy(&h, header, sizeof h);
    const std::uint64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    const std::uint64_t bytes = (std::uint64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4 * rows;
    const std::size_t entries = h.biBitCount < 16 ? (std::size_t{1} << h.biBitCount) : 0;
    volatile std::uint8_t sum = 0;
    const auto* table = static_cast<const std::uint8_t*>(header) + h.biSize;
    for (std::size_t i = 0; i < 4 * entries; ++i) sum = sum + table[i];
    const auto* p = static_cast<const std::uint8_t*>(pixels);
    for (std::uint64_t i = 0; i < bytes; ++i) sum = sum + p[i];
  }
  std::free(header);
  std::free(pixels);
}

}  // namespace zel::fuzz
