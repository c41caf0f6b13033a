#include "codec/jpeg_metadata.h"

#include <algorithm>
#include <array>

#include "codec/exif.h"

namespace zel::jpeg {
namespace {

constexpr std::array<std::uint8_t, 12> kIccSignature = {'I', 'C', 'C', '_', 'P', 'R',
                                                        'O', 'F', 'I', 'L', 'E', 0};
constexpr std::size_t kIccChunkHead = kIccSignature.size() + 2;  // then its number and the count
constexpr std::size_t kMaxIccChunks = 255;

bool IsIccChunk(std::span<const std::uint8_t> payload) {
  return payload.size() >= kIccChunkHead &&
         std::equal(kIccSignature.begin(), kIccSignature.end(), payload.begin());
}

}  // namespace

void SourceMetadata::Take(int code, std::span<const std::uint8_t> payload) {
  if (code == kMarkerApp1 && !exif && exif::IsExifPayload(payload)) {
    exif.emplace(payload.begin(), payload.end());
  } else if (code == kMarkerApp2 && IsIccChunk(payload)) {
    if (iccChunks.size() == kMaxIccChunks) {
      tooManyIccChunks = true;
    } else {
      iccChunks.emplace_back(payload.begin(), payload.end());
    }
  }
}

std::optional<std::vector<Marker>> IccMarkers(const SourceMetadata& source) {
  if (source.tooManyIccChunks) return std::nullopt;
  const std::size_t count = source.iccChunks.size();
  std::vector<Marker> markers(count);
  for (const std::vector<std::uint8_t>& chunk : source.iccChunks) {
    const std::size_t number = chunk[kIccSignature.size()];
    if (chunk[kIccSignature.size() + 1] != count || number < 1 || number > count ||
        !markers[number - 1].payload.empty()) {
      return std::nullopt;
    }
    markers[number - 1] = {kMarkerApp2, chunk};
  }
  return markers;
}

Marker CommentMarker(std::string_view text) {
  std::size_t length = std::min(text.size(), kMaxMarkerPayload);
  // A byte 10xxxxxx continues the character before it.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  return {kMarkerComment, std::vector<std::uint8_t>(text.begin(), text.begin() + length)};
}

}  // namespace zel::jpeg
