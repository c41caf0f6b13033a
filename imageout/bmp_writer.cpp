#include "imageout/bmp_writer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/host.h"

namespace zel {
namespace {

// The depths a bitmap file holds: 1 to 32 bits.
constexpr std::uint16_t kMaxBitCount = 32;

// Rows of a picture stored downward go out through a buffer of about this size.
constexpr std::uint64_t kTurnBufferBytes = std::uint64_t{1} << 20;

// The rows, lowest line first as the file stores them. False when a write failed.
bool WriteRowsUpward(platform::File& target, const DibImage& picture, const DibLayout& layout,
                     std::vector<std::uint8_t>& buffer) {
  if (!picture.IsTopDown()) return target.Write(picture.pixels.data(), layout.imageBytes);
  const std::uint64_t perWrite = buffer.size() / layout.rowBytes;
  for (std::uint32_t y = layout.rows; y > 0;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(perWrite, y));
    std::uint8_t* out = buffer.data();
    for (std::uint32_t k = 0; k < n; ++k, out += layout.rowBytes) {
      std::memcpy(out, picture.LineFromTop(--y), layout.rowBytes);
    }
    if (!target.Write(buffer.data(), n * layout.rowBytes)) return false;
  }
  return true;
}

}  // namespace

WriteOutcome WriteBmpFile(std::string_view path, ProgressCallback, std::intptr_t,
                          const DibImage& picture) {
  const std::optional<DibLayout> layout = LayoutOf(picture);
  if (!layout || picture.Info().biBitCount > kMaxBitCount) {
    return WriteResult::kUnsupportedPicture;
  }
  const BitmapInfoHeader& info = picture.Info();
  const std::uint64_t tableBytes = 4 * std::uint64_t{StandardColorEntries(info.biBitCount)};
  bmp::FileHeader file;
  file.pixelOffset = static_cast<std::uint32_t>(bmp::kHeadBytes + tableBytes);
  // The stored size field is 32 bits; a picture whose file could not say its size is not written.
  if (file.pixelOffset + layout->imageBytes > UINT32_MAX) return WriteResult::kUnsupportedPicture;
  file.fileSize = static_cast<std::uint32_t>(file.pixelOffset + layout->imageBytes);

  std::vector<std::uint8_t> turnBuffer;
  if (picture.IsTopDown()) {
    try {
      turnBuffer.resize(std::max(layout->rowBytes, std::min(kTurnBufferBytes, layout->imageBytes)));
    } catch (const std::bad_alloc&) {
      return WriteResult::kOutOfMemory;
    }
  }

  // The table lies behind the header as the header's size field says; entries the block does not
  // hold are written as zero.
  std::vector<std::uint8_t> table(tableBytes, 0);
  const std::size_t tableStart = std::max<std::size_t>(info.biSize, bmp::kInfoHeaderBytes);
  if (picture.header.size() > tableStart) {
    const std::size_t held =
        std::min<std::size_t>(table.size(), picture.header.size() - tableStart);
    std::memcpy(table.data(), picture.header.data() + tableStart, held);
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
                       WriteRowsUpward(target, picture, *layout, turnBuffer);
  if (!written || !out.Commit()) return {WriteResult::kWriteFailed, out.LastError()};
  return WriteResult::kWritten;
}

}  // namespace zel
