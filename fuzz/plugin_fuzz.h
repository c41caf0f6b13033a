// One fuzz input through a decoder plug-in built into the target: GetPictureInfo and GetPicture on
// the bytes in memory, within the host's real pixel limit, and the optional entry points of the
// plug-ins that offer them. Every byte of a delivered picture, row or profile is read, as the
// host would, so that a block smaller than its plug-in claims shows up.
#pragma once

#include <zelresize/spi.h>
#include <zelresize/spi_optional.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The rows of a plug-in that offers them: every row, a few at a time, in the form the input's size
// chooses, within the host's pixel limit.
inline void ReadRowsWithPlugin(const std::uint8_t* data, std::size_t size) {
  const int form = size % 2 == 0 ? ZEL_SPI_ROWS_BGR : ZEL_SPI_ROWS_BGRX;
  ZelSpiRowHeader header{};
  ZelSpiRowReader* reader = nullptr;
  if (OpenPictureRows(reinterpret_cast<const char*>(data), static_cast<intptr_t>(size),
                      ZEL_SPI_INPUT_MEMORY, form, &header, &reader) != ZEL_SPI_OK) {
    return;
  }
  if (header.width >= 1 && header.height >= 1 &&
      WithinPixelLimit(header.width, header.height, kDefaultMaxPixels)) {
    constexpr int kRowsPerCall = 3;
    const std::size_t rowBytes = std::size_t(header.width) * (form / 8);
    std::vector<std::uint8_t> rows(rowBytes * kRowsPerCall);
    volatile std::uint8_t sum = 0;
    for (int y = 0; y < header.height; y += kRowsPerCall) {
      const int count = header.height - y < kRowsPerCall ? header.height - y : kRowsPerCall;
      if (ReadPictureRows(reader, rows.data(), count, static_cast<intptr_t>(rowBytes)) != 0) break;
      for (std::size_t i = 0; i < rowBytes * count; ++i) sum = sum + rows[i];
    }
  }
  ClosePictureRows(reader);
}

// The colour profile of a plug-in that offers it: every byte handed on is read.
inline void ReadProfileWithPlugin(const std::uint8_t* data, std::size_t size) {
  void* profile = nullptr;
  std::uint32_t length = 0;
  if (GetPictureProfile(reinterpret_cast<const char*>(data), static_cast<intptr_t>(size),
                        ZEL_SPI_INPUT_MEMORY, &profile, &length) == ZEL_SPI_OK &&
      profile != nullptr) {
    volatile std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < length; ++i) sum = sum + static_cast<std::uint8_t*>(profile)[i];
  }
  std::free(profile);
}

}  // namespace zel::fuzz
