#include "imagein/bmp_reader.h"

#include <array>
#include <cstring>

#include "imagein/loader_error.h"
#include "platform/host.h"

namespace zel {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kHeadBytes = kFileHeaderBytes + kInfoHeaderBytes;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

struct BmpHead {
  bool signatureBM = false;
  std::uint32_t pixelOffset = 0;
  BitmapInfoHeader info;
};

BmpHead ParseHead(const std::array<std::uint8_t, kHeadBytes>& bytes) {
  BmpHead head;
  head.signatureBM = bytes[0] == 'B' && bytes[1] == 'M';
  head.pixelOffset = Le32(&bytes[10]);
  const std::uint8_t* p = &bytes[kFileHeaderBytes];
  BitmapInfoHeader& h = head.info;
  h.biSize = Le32(p);
  h.biWidth = static_cast<std::int32_t>(Le32(p + 4));
  h.biHeight = static_cast<std::int32_t>(Le32(p + 8));
  h.biPlanes = Le16(p + 12);
  h.biBitCount = Le16(p + 14);
  h.biCompression = Le32(p + 16);
  h.biSizeImage = Le32(p + 20);
  h.biXPelsPerMeter = static_cast<std::int32_t>(Le32(p + 24));
  h.biYPelsPerMeter = static_cast<std::int32_t>(Le32(p + 28));
  h.biClrUsed = Le32(p + 32);
  h.biClrImportant = Le32(p + 36);
  return head;
}

bool ReadHead(platform::File& file, BmpHead& head) {
  std::array<std::uint8_t, kHeadBytes> bytes{};
  if (file.Read(bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size())) {
    return false;
  }
  head = ParseHead(bytes);
  return true;
}

bool IsSupportedDepth(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bit-field masks are taken only when they describe the layout that uncompressed pixels of the
// same depth have anyway. In a 40-byte header they follow it; in the longer headers they are its
// next fields: at file offset 54 either way.
bool HasPlainMasks(platform::File& file, std::uint16_t bits) {
  std::array<std::uint8_t, 12> masks{};
  if (file.Seek(kHeadBytes, platform::SeekFrom::Begin) != static_cast<std::int64_t>(kHeadBytes) ||
      file.Read(masks.data(), masks.size()) != static_cast<std::int64_t>(masks.size())) {
    return false;
  }
  const std::uint32_t red = Le32(&masks[0]), green = Le32(&masks[4]), blue = Le32(&masks[8]);
  if (bits == 16) return red == 0x7C00 && green == 0x03E0 && blue == 0x001F;
  return red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF;
}

int Fail(int code) {
  SetLoaderError(code);
  return 0;
}

}  // namespace

int ReadBmpFile(std::string_view path, DibImage& image) {
  image = DibImage{};
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (!file.IsOpen()) return Fail(kLoaderCannotOpen);

  BmpHead head;
  if (!ReadHead(file, head) || !head.signatureBM) return Fail(kLoaderNotThisFormat);

  BitmapInfoHeader info = head.info;
  if (info.biSize < kInfoHeaderBytes || !IsSupportedDepth(info.biBitCount) || info.biWidth < 1 ||
      info.biHeight == 0 || info.biHeight == INT32_MIN) {
    return Fail(kLoaderNotThisFormat);
  }
  if (info.biCompression == kBiBitfields && (info.biBitCount == 16 || info.biBitCount == 32) &&
      HasPlainMasks(file, info.biBitCount)) {
    info.biCompression = kBiRgb;
  }
  if (info.biCompression != kBiRgb) return Fail(kLoaderNotThisFormat);

  const std::uint64_t rows =
      info.biHeight < 0 ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight;
  const std::uint64_t pixelBytes =
      DibRowBytes(static_cast<std::uint32_t>(info.biWidth), info.biBitCount) * rows;
  if (pixelBytes > kMaxDibBytes) return Fail(kLoaderNotThisFormat);

  const std::uint32_t entries = StandardColorEntries(info.biBitCount);
  const std::uint64_t tableOffset = kFileHeaderBytes + std::uint64_t{info.biSize};
  info.biSize = kInfoHeaderBytes;

  DibImage result;
  result.header = DibBlock::Allocate(kInfoHeaderBytes + 4 * entries);
  if (result.header.empty()) return Fail(kLoaderOutOfMemory);
  std::memcpy(result.header.data(), &info, kInfoHeaderBytes);
  if (entries > 0 &&
      file.Seek(static_cast<std::int64_t>(tableOffset), platform::SeekFrom::Begin) >= 0) {
    // A short table leaves the missing entries zero, like short pixel data.
    if (file.Read(result.header.data() + kInfoHeaderBytes, 4 * entries) < 0) {
      return Fail(kLoaderNotThisFormat);
    }
  }

  result.pixels = DibBlock::Allocate(static_cast<std::size_t>(pixelBytes));
  if (result.pixels.empty()) return Fail(kLoaderOutOfMemory);
  if (file.Seek(head.pixelOffset, platform::SeekFrom::Begin) >= 0) {
    if (file.Read(result.pixels.data(), result.pixels.size()) < 0) {
      return Fail(kLoaderNotThisFormat);
    }
  }
  image = std::move(result);
  return 1;
}

int ReadBmpInfo(std::string_view path, PictureInfoRecord& record) {
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (!file.IsOpen()) return 0;
  BmpHead head;
  if (!ReadHead(file, head) || head.info.biPlanes != 1 || head.info.biSize < kInfoHeaderBytes) {
    return 0;
  }
  record.left = 0;
  record.top = 0;
  record.width = head.info.biWidth;
  record.height = head.info.biHeight;
  record.xDensity = head.info.biXPelsPerMeter;
  record.yDensity = head.info.biYPelsPerMeter;
  record.bitDepth = static_cast<std::int16_t>(head.info.biBitCount);
  record.text.reset();
  return 1;
}

}  // namespace zel
