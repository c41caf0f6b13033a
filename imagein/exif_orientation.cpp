#include "imagein/exif_orientation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/exif.h"
#include "codec/jpeg_metadata.h"
#include "platform/host.h"

namespace zel {
namespace {

constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;
constexpr int kTemporary = 0x01;

// Markers that stand alone, without a length: the restart markers and TEM.
bool StandsAlone(int code) { return code == kTemporary || (code >= 0xD0 && code <= 0xD7); }

std::optional<int> ReadByte(ByteSource& source) {
  std::uint8_t byte = 0;
  if (!ReadExact(source, &byte, 1)) return std::nullopt;
  return byte;
}

// The code of the next marker: 0xFF, any fill bytes 0xFF, then the code; nullopt when the
// stream does not go on with a marker.
std::optional<int> ReadMarkerCode(ByteSource& source) {
  std::optional<int> byte = ReadByte(source);
  if (byte != 0xFF) return std::nullopt;
  while (byte == 0xFF) byte = ReadByte(source);
  return byte;
}

}  // namespace

PictureOrientation ReadJpegOrientation(ByteSource& source) {
  std::array<std::uint8_t, 2> start{};
  if (!ReadExact(source, start.data(), start.size()) || start[0] != 0xFF ||
      start[1] != kStartOfImage) {
    return {};
  }
  for (;;) {
    const std::optional<int> code = ReadMarkerCode(source);
    if (!code || *code == kStartOfScan || *code == kEndOfImage || *code == 0) return {};
    if (StandsAlone(*code)) continue;
    std::array<std::uint8_t, 2> length{};
    if (!ReadExact(source, length.data(), length.size())) return {};
    // The length counts its own two bytes, so a payload is at most 65533 bytes.
    const std::size_t total = std::size_t{length[0]} << 8 | length[1];
    if (total < 2) return {};
    const std::size_t payloadBytes = total - 2;
    if (*code != jpeg::kMarkerApp1) {
      if (source.Skip(payloadBytes) != 1) return {};
      continue;
    }
    std::vector<std::uint8_t> payload(payloadBytes);
    if (!ReadExact(source, payload.data(), payload.size())) return {};
    // Other APP1 blocks (XMP) may come first; only the first EXIF block counts, as for the job.
    if (!exif::IsExifPayload(payload)) continue;
    const std::optional<exif::ExifBlock> block = exif::ParseExif(payload);
    if (!block) return {.orientation = 0, .damagedExif = true};
    return {.orientation = block->orientation, .damagedExif = false};
  }
}

PictureOrientation ReadPictureOrientation(std::string_view path) {
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (!file.IsOpen()) return {};
  FileByteSource source(file);
  return ReadJpegOrientation(source);
}

}  // namespace zel
