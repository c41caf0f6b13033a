/*
 * Accepts pictures of the depths the RGB writers handle and expands one row at a time into red,
 * green, blue bytes, either by swapping 24-bit pixels or by looking indexed pixels up in the
 * colour table.
 */
#include "imageout/rgb_rows.h"

namespace zel {

std::optional<DibLayout> RgbWritableLayout(const DibImage& picture) {
  std::optional<DibLayout> layout = LayoutOf(picture);
  if (!layout) return std::nullopt;
  switch (picture.Info().biBitCount) {
    case 1:
    case 4:
    case 8:
      // The whole table must be there for any index a row may hold.
      if (picture.header.size() < picture.Info().biSize + 4 * std::size_t{StandardColorEntries(
                                                                  picture.Info().biBitCount)}) {
        return std::nullopt;
      }
      return layout;
    case 24:
      return layout;
    default:
      return std::nullopt;
  }
}

void RgbRowFromTop(const DibImage& picture, std::uint32_t y, std::uint8_t* out) {
  const std::uint8_t* line = picture.LineFromTop(y);
  const auto width = static_cast<std::uint32_t>(picture.Width());
  const std::uint16_t bits = picture.Info().biBitCount;
  if (bits == 24) {
    for (std::uint32_t x = 0; x < width; ++x, line += 3, out += 3) {
      // Stored pixels are blue, green, red; the output reverses them.
      out[0] = line[2];
      out[1] = line[1];
      out[2] = line[0];
    }
    return;
  }
  const RgbQuad* table = picture.ColorTable();
  const unsigned perByte = 8u / bits;
  const unsigned mask = (1u << bits) - 1;
  for (std::uint32_t x = 0; x < width; ++x, out += 3) {
    // Pixels pack from the high bits down: at 4 bits, x = 3 lies in byte 1 with shift 8 - 4 - 4 =
    // 0, the low nibble; at 1 bit, x = 0 has shift 7.
    const unsigned shift = 8 - bits - (x % perByte) * bits;
    const RgbQuad& c = table[(line[x / perByte] >> shift) & mask];
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
  }
}

}  // namespace zel
