#include "imageout/bmp_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host.h"

namespace zel {
namespace {

// The depths a bitmap file holds: 1 to 32 bits.
constexpr std::uint16_t kMaxBitCount = 32;

}  // namespace

int ReverseRowOrder(DibImage& picture) {
  const std::optional<DibLayout> layout = LayoutOf(picture);
  if (!layout) return 0;
  std::uint8_t* top = picture.pixels.data();
  std::uint8_t* bottom = top + (layout->rows - 1) * layout->rowBytes;
  for (; top < bottom; top += layout->rowBytes, bottom -= layout->rowBytes) {
    std::swap_ranges(top, top + layout->rowBytes, bottom);
  }
  return 1;
}

WriteOutcome WriteBmpFile(std::string_view path, ProgressCallback, std::intptr_t,
                          DibImage& privateCopy) {
  const std::optional<DibLayout> layout = LayoutOf(privateCopy);
  if (!layout || privateCopy.Info().biBitCount > kMaxBitCount) {
    return WriteResult::kUnsupportedPicture;
  }
  const BitmapInfoHeader& info = privateCopy.Info();
  const std::uint64_t tableBytes = 4 * std::uint64_t{StandardColorEntries(info.biBitCount)};
  bmp::FileHeader file;
  file.pixelOffset = static_cast<std::uint32_t>(bmp::kHeadBytes + tableBytes);
  // The stored size field is 32 bits; a picture whose file could not say its size is not written.
  if (file.pixelOffset + layout->imageBytes > UINT32_MAX) return WriteResult::kUnsupportedPicture;
  file.fileSize = static_cast<std::uint32_t>(file.pixelOffset + layout->imageBytes);

  if (info.biHeight < 0 && !ReverseRowOrder(privateCopy)) return WriteResult::kUnsupportedPicture;

  // The table lies behind the header as the header's size field says; entries the block does not
  // hold are written as zero.
  std::vector<std::uint8_t> table(tableBytes, 0);
  const std::size_t tableStart = std::max<std::size_t>(info.biSize, bmp::kInfoHeaderBytes);
  if (privateCopy.header.size() > tableStart) {
    const std::size_t held =
        std::min<std::size_t>(table.size(), privateCopy.header.size() - tableStart);
    std::memcpy(table.data(), privateCopy.header.data() + tableStart, held);
  }

  // Stored upward always, with the header's own size.
  BitmapInfoHeader stored = info;
  stored.biSize = bmp::kInfoHeaderBytes;
  stored.biHeight = static_cast<std::int32_t>(layout->rows);
  const bmp::Head head = bmp::StoreHead(file, stored);

  platform::ReplacementFile out = platform::ReplacementFile::Begin(path);
  if (!out.IsOpen()) return {WriteResult::kCannotCreate, out.LastError()};
  platform::File& target = out.file();
  const bool written = target.Write(head.data(), head.size()) &&
                       (table.empty() || target.Write(table.data(), table.size())) &&
                       target.Write(privateCopy.pixels.data(), layout->imageBytes);
  if (!written || !out.Commit()) return {WriteResult::kWriteFailed, out.LastError()};
  return WriteResult::kWritten;
}

}  // namespace zel
