// The markers of a JPEG stream that describe the picture without drawing it: the EXIF block and
// the XMP packet (APP1), the ICC colour profile (APP2, in numbered chunks) and comments (COM). The
// reader collects them from a source when asked; the writer writes markers after the stream's
// own header markers. Readers of other formats hand on their picture's profile whole.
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

// How the reader turned a CMYK picture's inks into colour.
enum class InkColours {
  kNone,             // the picture has no inks
  kByFormula,        // ink x black, without a profile: the picture has none, or it was not asked
  kByProfile,        // through the picture's own CMYK profile, to sRGB
  kProfileUnusable,  // by formula: the profile asked for is damaged, or not one for inks
};

// What a source holds of them, as the reader met them.
struct SourceMetadata {
  // Asked of the reader before it reads: a CMYK picture with a sound CMYK profile comes out in
  // sRGB through that profile, as print workflows mean its inks to look.
  bool inksThroughProfile = false;
  // Told by the reader: how a CMYK picture's inks became colour.
  InkColours inks = InkColours::kNone;

  std::optional<std::vector<std::uint8_t>> exif;     // the first EXIF block
  std::optional<std::vector<std::uint8_t>> xmp;      // the first XMP packet, with its header
  std::vector<std::vector<std::uint8_t>> comments;   // in the stream's order
  std::vector<std::vector<std::uint8_t>> iccChunks;  // in the stream's order
  // More chunks than a profile may have (255): the profile is not whole.
  bool tooManyIccChunks = false;
  // The profile in one piece, as a reader that keeps it so hands it on (a plug-in's picture).
  std::optional<std::vector<std::uint8_t>> iccProfile;

  // Keeps the payload of an APP1, APP2 or COM marker when it is one of the above.
  void Take(int code, std::span<const std::uint8_t> payload);
};

// The source's ICC profile as one block: empty when it has none; nullopt when its chunks do not
// make one whole profile (numbers 1..n each once, every chunk saying n).
std::optional<std::vector<std::uint8_t>> IccProfileOf(const SourceMetadata& source);

// The APP2 markers that carry `profile` in a stream; nullopt when it needs more than 255.
std::optional<std::vector<Marker>> IccMarkers(std::span<const std::uint8_t> profile);

// A comment marker of the UTF-8 text, cut after its last whole character that fits.
Marker CommentMarker(std::string_view text);

}  // namespace zel::jpeg
