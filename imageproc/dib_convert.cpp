#include "imageproc/dib_convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "platform/byte_order.h"

namespace zel {
namespace {

constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

// One colour mask of a 16- or 32-bit pixel, scaled to a byte.
struct MaskChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;

  explicit MaskChannel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>((v * 255 + max / 2) / max, 255));
  }
};

// Turns stored rows of any accepted depth into rows of blue, green, red bytes.
class RowConverter {
 public:
  // False when the image's depth or compression is not one this converter reads.
  bool Init(const DibImage& image) {
    const BitmapInfoHeader& h = image.Info();
    bits_ = h.biBitCount;
    width_ = static_cast<std::uint32_t>(h.biWidth);
    if (h.biSize < sizeof(BitmapInfoHeader) || h.biSize > image.header.size()) return false;
    if (h.biCompression == kBitFields && (bits_ == 16 || bits_ == 32)) {
      if (image.header.size() < sizeof(BitmapInfoHeader) + 12) return false;
      std::uint32_t masks[3];
      std::memcpy(masks, image.header.data() + sizeof(BitmapInfoHeader), sizeof masks);
      red_ = MaskChannel(masks[0]);
      green_ = MaskChannel(masks[1]);
      blue_ = MaskChannel(masks[2]);
      masked_ = true;
      return true;
    }
    if (h.biCompression != kUncompressed) return false;
    switch (bits_) {
      case 1:
      case 4:
      case 8: {
        // The table holds biClrUsed entries, or all 2^bits when that is 0; entries the header
        // block does not actually hold stay black.
        const std::uint32_t full = 1u << bits_;
        std::uint32_t entries = h.biClrUsed != 0 ? std::min(h.biClrUsed, full) : full;
        entries = std::min<std::uint64_t>(entries, (image.header.size() - h.biSize) / 4);
        palette_.fill(RgbQuad{0, 0, 0, 0});
        std::memcpy(palette_.data(), image.ColorTable(), entries * sizeof(RgbQuad));
        return true;
      }
      case 16:
        red_ = MaskChannel(0x7C00);
        green_ = MaskChannel(0x03E0);
        blue_ = MaskChannel(0x001F);
        masked_ = true;
        return true;
      case 24:
      case 32:
        return true;
      default:
        return false;
    }
  }

  void Convert(const std::uint8_t* in, std::uint8_t* out) const {
    switch (bits_) {
      case 1:
      case 4:
      case 8: {
        const unsigned perByte = 8 / bits_;
        const unsigned mask = (1u << bits_) - 1;
        for (std::uint32_t x = 0; x < width_; ++x) {
          const unsigned shift = 8 - bits_ * (x % perByte + 1);
          const RgbQuad& q = palette_[(in[x / perByte] >> shift) & mask];
          out[3 * x] = q.blue;
          out[3 * x + 1] = q.green;
          out[3 * x + 2] = q.red;
        }
        return;
      }
      case 24:
        std::memcpy(out, in, 3 * static_cast<std::size_t>(width_));
        return;
      default:
        break;
    }
    const unsigned bytes = bits_ / 8;
    for (std::uint32_t x = 0; x < width_; ++x) {
      const std::uint8_t* p = in + static_cast<std::size_t>(x) * bytes;
      if (!masked_) {  // 32 bits: the fourth byte is dropped
        std::memcpy(out + 3 * x, p, 3);
        continue;
      }
      const std::uint32_t pixel = bytes == 2 ? platform::LoadLe16(p) : platform::LoadLe32(p);
      out[3 * x] = blue_(pixel);
      out[3 * x + 1] = green_(pixel);
      out[3 * x + 2] = red_(pixel);
    }
  }

 private:
  unsigned bits_ = 0;
  std::uint32_t width_ = 0;
  bool masked_ = false;
  MaskChannel red_, green_, blue_;
  std::array<RgbQuad, 256> palette_{};
};

// The header every 24-bit image made here carries.
DibImage MakeUpward24(std::int32_t width, std::int32_t height) {
  DibImage image = MakeDib(width, height, 24, 0);
  if (!image.IsEmpty()) {
    image.Info().biSizeImage = static_cast<std::uint32_t>(image.pixels.size());
  }
  return image;
}

// Calls visit(source index, weight) for every source index under destination index d. Measured
// in units of 1/destCount of a source index, destination index d covers
// [d * srcCount, (d + 1) * srcCount) and source index s covers [s * destCount, (s + 1) *
// destCount); the weights of one destination index add up to srcCount.
template <typename Visit>
void ForEachCovered(std::uint64_t d, std::uint64_t srcCount, std::uint64_t destCount, Visit visit) {
  const std::uint64_t lo = d * srcCount;
  const std::uint64_t hi = lo + srcCount;
  for (std::uint64_t s = lo / destCount; s * destCount < hi; ++s) {
    const std::uint64_t from = std::max(lo, s * destCount);
    const std::uint64_t to = std::min(hi, (s + 1) * destCount);
    visit(static_cast<std::uint32_t>(s), to - from);
  }
}

}  // namespace

int ConvertDibTo24(DibImage& image) {
  if (!LayoutOf(image)) return 0;
  if (image.Info().biBitCount == 24 && image.Info().biCompression == kUncompressed) return 1;
  RowConverter converter;
  if (!converter.Init(image)) return 0;
  const std::uint32_t height = image.AbsHeight();
  DibImage converted = MakeUpward24(image.Width(), static_cast<std::int32_t>(height));
  if (converted.IsEmpty()) return 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    converter.Convert(image.LineFromTop(y), converted.LineFromTop(y));
  }
  image = std::move(converted);
  return 1;
}

int ScaleDibTo24(DibImage& image, std::int32_t width, std::int32_t height) {
  if (width < 1 || height < 1 || !LayoutOf(image)) return 0;
  RowConverter converter;
  if (!converter.Init(image)) return 0;
  DibImage scaled = MakeUpward24(width, height);
  if (scaled.IsEmpty()) return 0;

  const std::uint32_t srcWidth = static_cast<std::uint32_t>(image.Width());
  const std::uint32_t srcHeight = image.AbsHeight();
  std::vector<std::uint8_t> line;
  std::vector<std::uint64_t> sums;
  try {
    line.resize(3 * static_cast<std::size_t>(srcWidth));
    sums.resize(3 * static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Every sum is at most 255 * srcWidth * srcHeight: far from the 64-bit limit for any picture
  // that fits in memory.
  const std::uint64_t divisor = static_cast<std::uint64_t>(srcWidth) * srcHeight;
  const std::uint64_t destWidth = static_cast<std::uint32_t>(width);
  const std::uint64_t destHeight = static_cast<std::uint32_t>(height);
  std::int64_t convertedLine = -1;
  for (std::uint64_t d = 0; d < destHeight; ++d) {
    std::fill(sums.begin(), sums.end(), 0);
    ForEachCovered(d, srcHeight, destHeight, [&](std::uint32_t y, std::uint64_t wy) {
      if (convertedLine != y) {
        converter.Convert(image.LineFromTop(y), line.data());
        convertedLine = y;
      }
      for (std::uint64_t j = 0; j < destWidth; ++j) {
        std::uint64_t b = 0, g = 0, r = 0;
        ForEachCovered(j, srcWidth, destWidth, [&](std::uint32_t x, std::uint64_t wx) {
          const std::uint8_t* p = line.data() + 3 * static_cast<std::size_t>(x);
          b += wx * p[0];
          g += wx * p[1];
          r += wx * p[2];
        });
        sums[3 * j] += b * wy;
        sums[3 * j + 1] += g * wy;
        sums[3 * j + 2] += r * wy;
      }
    });
    std::uint8_t* out = scaled.LineFromTop(static_cast<std::uint32_t>(d));
    for (std::size_t k = 0; k < sums.size(); ++k) {
      out[k] = static_cast<std::uint8_t>((sums[k] + divisor / 2) / divisor);
    }
  }
  image = std::move(scaled);
  return 1;
}

int DuplicateDib(const DibImage& source, DibImage& copy) {
  copy = DibImage{};
  if (!LayoutOf(source)) return 0;
  const std::uint64_t bytes = source.AbsHeight() * source.RowBytes();
  DibImage made;
  made.header = DibBlock::Allocate(sizeof(BitmapInfoHeader));
  made.pixels = DibBlock::Allocate(bytes);
  if (made.IsEmpty()) return 0;
  std::memcpy(made.header.data(), source.header.data(), sizeof(BitmapInfoHeader));
  // Only the header itself is copied; a longer header would claim bytes the copy lacks.
  made.Info().biSize = sizeof(BitmapInfoHeader);
  std::memcpy(made.pixels.data(), source.pixels.data(), bytes);
  copy = std::move(made);
  return 1;
}

}  // namespace zel
