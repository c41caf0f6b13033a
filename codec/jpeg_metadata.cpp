/*
 * Gathers the metadata markers of a source JPEG and builds the markers that a written copy
 * carries. Take keeps the first EXIF block, the first XMP packet, every comment and up to 255 ICC
 * chunks. IccProfileOf joins the ICC chunks in their numbered order. IccMarkers splits a profile
 * into numbered APP2 markers, and CommentMarker fits a text into one marker without splitting a
 * UTF-8 character.
 */
#include "codec/jpeg_metadata.h"

#include <algorithm>
#include <array>

#include "codec/exif.h"

namespace zel::jpeg {
namespace {

constexpr std::array<std::uint8_t, 12> kIccSignature = {'I', 'C', 'C', '_', 'P', 'R',
                                                        'O', 'F', 'I', 'L', 'E', 0};
// A chunk holds the 12-byte signature, a 1-based chunk number byte and a chunk count byte, and
// then its part of the profile.
constexpr std::size_t kIccChunkHead = kIccSignature.size() + 2;  // then its number and the count
// The number and the count are single bytes.
constexpr std::size_t kMaxIccChunks = 255;
constexpr std::size_t kMaxIccChunkBytes = kMaxMarkerPayload - kIccChunkHead;
constexpr std::string_view kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

bool IsIccChunk(std::span<const std::uint8_t> payload) {
  return payload.size() >= kIccChunkHead &&
         std::equal(kIccSignature.begin(), kIccSignature.end(), payload.begin());
}

bool IsXmpPacket(std::span<const std::uint8_t> payload) {
  return payload.size() >= kXmpSignature.size() &&
         std::equal(kXmpSignature.begin(), kXmpSignature.end(), payload.begin());
}

}  // namespace

void SourceMetadata::Take(int code, std::span<const std::uint8_t> payload) {
  // Only the first EXIF payload is stored; any later one falls through the other tests and is
  // dropped.
  if (code == kMarkerApp1 && !exif && exif::IsExifPayload(payload)) {
    exif.emplace(payload.begin(), payload.end());
  } else if (code == kMarkerApp1 && !xmp && IsXmpPacket(payload)) {
    xmp.emplace(payload.begin(), payload.end());
  } else if (code == kMarkerComment) {
    comments.emplace_back(payload.begin(), payload.end());
  } else if (code == kMarkerApp2 && IsIccChunk(payload)) {
    if (iccChunks.size() == kMaxIccChunks) {
      // Flagged rather than stored, so IccProfileOf refuses the profile instead of joining a
      // partial one.
      tooManyIccChunks = true;
    } else {
      iccChunks.emplace_back(payload.begin(), payload.end());
    }
  }
}

std::optional<std::vector<std::uint8_t>> IccProfileOf(const SourceMetadata& source) {
  if (source.iccProfile) return *source.iccProfile;
  if (source.tooManyIccChunks) return std::nullopt;
  const std::size_t count = source.iccChunks.size();
  std::vector<const std::vector<std::uint8_t>*> ordered(count, nullptr);
  for (const std::vector<std::uint8_t>& chunk : source.iccChunks) {
    // IsIccChunk ensured at least 14 bytes, so both header bytes exist.
    const std::size_t number = chunk[kIccSignature.size()];
    // Each chunk must state the count actually gathered, and a number in 1..count that no earlier
    // chunk took; with count chunks and no repeats, every slot is filled. For example, chunks
    // numbered 2, 1, 3 fill slots 1, 0, 2. With no chunks the answer is an empty profile, not
    // nullopt.
    if (chunk[kIccSignature.size() + 1] != count || number < 1 || number > count ||
        ordered[number - 1] != nullptr) {
      return std::nullopt;
    }
    ordered[number - 1] = &chunk;
  }
  std::vector<std::uint8_t> profile;
  for (const std::vector<std::uint8_t>* chunk : ordered) {
    profile.insert(profile.end(), chunk->begin() + kIccChunkHead, chunk->end());
  }
  return profile;
}

std::optional<std::vector<Marker>> IccMarkers(std::span<const std::uint8_t> profile) {
  // Rounds up: a profile one byte longer than a chunk's room needs two markers, and an empty
  // profile needs none.
  const std::size_t count = (profile.size() + kMaxIccChunkBytes - 1) / kMaxIccChunkBytes;
  if (count > kMaxIccChunks) return std::nullopt;
  std::vector<Marker> markers;
  for (std::size_t i = 0; i < count; ++i) {
    // Every part is full except the last, which takes what remains.
    const std::span<const std::uint8_t> part = profile.subspan(
        i * kMaxIccChunkBytes, std::min(kMaxIccChunkBytes, profile.size() - i * kMaxIccChunkBytes));
    Marker& marker = markers.emplace_back(Marker{kMarkerApp2, {}});
    marker.payload.assign(kIccSignature.begin(), kIccSignature.end());
    marker.payload.push_back(static_cast<std::uint8_t>(i + 1));
    marker.payload.push_back(static_cast<std::uint8_t>(count));
    marker.payload.insert(marker.payload.end(), part.begin(), part.end());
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
