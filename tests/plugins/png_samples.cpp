/*
 * Builds PNG files in memory with libpng for the plug-in tests, and lists the kinds of PNG those
 * tests cover. EncodePng fills every row with bytes from a Noise whose seed depends only on colour
 * type and depth. It then adds a palette, a transparency chunk and an ICC profile as the case
 * asks, and writes the file through WriteToBytes into a byte vector. ChannelsOf sizes the rows,
 * and SampleAt picks out the first pixel's samples for the transparency key.
 */
#include "tests/plugins/png_samples.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace zel::plugintest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// libpng's write callback: the io pointer is the output vector, and each piece of data is appended
// in the order libpng writes it.
void WriteToBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// There is nothing to flush when writing to memory.
void NoFlush(png_structp) {}

int ChannelsOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    // Grey and palette pictures have one sample per pixel.
    default:
      return 1;
  }
}

// The first pixel's samples, as tRNS wants them for grey and RGB pictures.
std::uint16_t SampleAt(const Bytes& row, int depth, int index) {
  // 16-bit samples are big-endian in PNG rows.
  if (depth == 16) return static_cast<std::uint16_t>(row[index * 2] << 8 | row[index * 2 + 1]);
  if (depth == 8) return row[index];
  const int bit = index * depth;
  // Sub-byte samples are packed from the top bit: at depth 4, index 1 starts at bit 4, is shifted
  // by 8 - 4 - 4 = 0 and is masked with 15, which gives the low nibble of byte 0.
  return static_cast<std::uint16_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
}

}  // namespace

Bytes EncodePng(const PngCase& c, int width, int height, const Bytes* profile) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, WriteToBytes, NoFlush);
  png_set_IHDR(png, info, width, height, c.depth, c.colorType,
               c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // For example, RGB (colour type 2) at depth 8 gives the seed 208.
  Noise noise(static_cast<std::uint32_t>(c.colorType * 100 + c.depth));
  // Bits per row are rounded up to bytes: width 13 gives 2 bytes for grey at depth 1 and 78 bytes
  // for RGB at depth 16.
  const std::size_t rowBytes =
      (static_cast<std::size_t>(width) * ChannelsOf(c.colorType) * c.depth + 7) / 8;
  std::vector<Bytes> rows(height, Bytes(rowBytes));
  for (Bytes& row : rows) {
    for (std::uint8_t& b : row) b = noise.Next();
  }

  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
    // A full palette for the depth: 4 entries at depth 2 and 16 at depth 4.
    palette.resize(std::size_t{1} << c.depth);
    for (png_color& p : palette) p = {noise.Next(), noise.Next(), noise.Next()};
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (c.depth == 8) {
      // Keep a few indexes beyond a short palette out of it: every index stays in range.
      for (Bytes& row : rows) {
        for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(b % palette.size());
      }
    }
    if (c.transparency) {
      alphas = {0, 255, 128, 1, 254, 77};
      // Trimmed to the palette size: at depth 2, only 0, 255, 128 and 1 are kept.
      alphas.resize(std::min(alphas.size(), palette.size()));
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
  } else if (c.transparency) {
    png_color_16 key{};
    // The key is the first pixel's own value, so at least one pixel matches it.
    const std::uint16_t first = SampleAt(rows[0], c.depth, 0);
    if (c.colorType == PNG_COLOR_TYPE_GRAY) {
      key.gray = first;
    } else {
      key.red = first;
      key.green = SampleAt(rows[0], c.depth, 1);
      key.blue = SampleAt(rows[0], c.depth, 2);
    }
    png_set_tRNS(png, info, nullptr, 0, &key);
    // The key's pixel appears once more further on.
    std::memcpy(rows[height - 1].data(), rows[0].data(), c.depth == 16 ? 6 : 3);
  }
  if (profile != nullptr) {
    png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, profile->data(),
                 static_cast<png_uint_32>(profile->size()));
  }
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_set_rows(png, info, pointers.data());
  // The rows are written as given, with no transformation.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::span<const PngCase> EveryPngKind() {
  static const PngCase cases[] = {
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false, 8},
      {"palette 2 with alpha", PNG_COLOR_TYPE_PALETTE, 2, false, true, 8},
      {"palette 4 interlaced with alpha", PNG_COLOR_TYPE_PALETTE, 4, true, true, 8},
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false, 8},
      {"grey 4 with key", PNG_COLOR_TYPE_GRAY, 4, false, true, 8},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false, 8},
      {"grey 16 with key", PNG_COLOR_TYPE_GRAY, 16, false, true, 8},
      {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 8},
      {"grey+alpha 16 interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false, 8},
      {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false, 24},
      {"rgb 8 with key", PNG_COLOR_TYPE_RGB, 8, false, true, 24},
      {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false, 24},
      {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true, false, 24},
      {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 24},
      {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, 24},
      {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 24},
  };
  // The static array lives for the whole program, so the returned span stays valid.
  return cases;
}

}  // namespace zel::plugintest
