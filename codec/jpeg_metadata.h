// The markers of a JPEG stream that describe the picture without drawing it: the EXIF block
// (APP1), the ICC colour profile (APP2, in numbered chunks) and the comment (COM). The reader
// collects the first two from a source when asked; the writer writes markers after the stream's
// own header markers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zel::jpeg {

inline constexpr int kMarkerApp1 = 0xE1;
inline constexpr int kMarkerApp2 = 0xE2;
inline constexpr int kMarkerComment = 0xFE;
// A marker's length field counts its own two bytes too.
inline constexpr std::size_t kMaxMarkerPayload = 65533;

struct Marker {
  int code = 0;
  std::vector<std::uint8_t> payload;
};

// What a source holds of them, as the reader met them.
struct SourceMetadata {
  std::optional<std::vector<std::uint8_t>> exif;     // the first EXIF block
  std::vector<std::vector<std::uint8_t>> iccChunks;  // in the stream's order
  // More chunks than a profile may have (255): the profile is not whole.
  bool tooManyIccChunks = false;

  // Keeps the payload of an APP1 or APP2 marker when it is one of the above.
  void Take(int code, std::span<const std::uint8_t> payload);
};

// The ICC chunks as APP2 markers in their numbered order: none when the source has none, nullopt
// when they do not make one whole profile (numbers 1..n each once, every chunk saying n).
std::optional<std::vector<Marker>> IccMarkers(const SourceMetadata& source);

// A comment marker of the UTF-8 text, cut after its last whole character that fits.
Marker CommentMarker(std::string_view text);

}  // namespace zel::jpeg
