#include "imageout/bmp_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imageout/picture_layout.h"
#include "platform/host.h"

namespace zel {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

std::array<std::uint8_t, kFileHeaderBytes + kInfoHeaderBytes> StoredHead(const BitmapInfoHeader& h,
                                                                         std::uint32_t pixelOffset,
                                                                         std::uint64_t imageBytes) {
  std::array<std::uint8_t, kFileHeaderBytes + kInfoHeaderBytes> bytes{};
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(&bytes[2], static_cast<std::uint32_t>(pixelOffset + imageBytes));
  Put32(&bytes[10], pixelOffset);
  std::uint8_t* p = &bytes[kFileHeaderBytes];
  Put32(p, kInfoHeaderBytes);
  Put32(p + 4, static_cast<std::uint32_t>(h.biWidth));
  Put32(p + 8, static_cast<std::uint32_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight));
  Put16(p + 12, h.biPlanes);
  Put16(p + 14, h.biBitCount);
  Put32(p + 16, h.biCompression);
  Put32(p + 20, h.biSizeImage);
  Put32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  Put32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  Put32(p + 32, h.biClrUsed);
  Put32(p + 36, h.biClrImportant);
  return bytes;
}

}  // namespace

int ReverseRowOrder(DibImage& picture) {
  PictureLayout layout;
  if (!MeasurePicture(picture, layout)) return 0;
  std::uint8_t* top = picture.pixels.data();
  std::uint8_t* bottom = top + (layout.rows - 1) * layout.rowBytes;
  for (; top < bottom; top += layout.rowBytes, bottom -= layout.rowBytes) {
    std::swap_ranges(top, top + layout.rowBytes, bottom);
  }
  return 1;
}

WriteResult WriteBmpFile(std::string_view path, ProgressCallback, std::intptr_t,
                         DibImage& privateCopy) {
  PictureLayout layout;
  if (!MeasurePicture(privateCopy, layout)) return WriteResult::kUnsupportedPicture;
  const std::uint64_t tableBytes = 4 * std::uint64_t{layout.colorEntries};
  const std::uint32_t pixelOffset =
      kFileHeaderBytes + kInfoHeaderBytes + static_cast<std::uint32_t>(tableBytes);
  // The stored size field is 32 bits; a picture whose file could not say its size is not written.
  if (pixelOffset + layout.imageBytes > UINT32_MAX) return WriteResult::kUnsupportedPicture;

  const BitmapInfoHeader& info = privateCopy.info();
  if (info.biHeight < 0) ReverseRowOrder(privateCopy);

  // The table lies behind the header as the header's size field says; entries the block does not
  // hold are written as zero.
  std::vector<std::uint8_t> table(tableBytes, 0);
  const std::size_t tableStart = std::max(info.biSize, kInfoHeaderBytes);
  if (privateCopy.header.size() > tableStart) {
    const std::size_t held =
        std::min<std::size_t>(table.size(), privateCopy.header.size() - tableStart);
    std::memcpy(table.data(), privateCopy.header.data() + tableStart, held);
  }

  platform::ReplacementFile out = platform::ReplacementFile::Begin(path);
  if (!out.IsOpen()) return WriteResult::kCannotCreate;
  platform::File& file = out.file();
  const auto head = StoredHead(info, pixelOffset, layout.imageBytes);
  const bool written = file.Write(head.data(), head.size()) &&
                       (table.empty() || file.Write(table.data(), table.size())) &&
                       file.Write(privateCopy.pixels.data(), layout.imageBytes);
  return written && out.Commit() ? WriteResult::kWritten : WriteResult::kWriteFailed;
}

}  // namespace zel
