// Camera metadata made by the tests: EXIF blocks with a known layout, ICC profile chunks, and
// JPEG streams that carry them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codec/jpeg_metadata.h"

namespace zel::testing {

struct ExifOptions {
  bool bigEndian = false;
  int orientation = 1;    // 0: IFD0 holds no Orientation
  bool thumbnail = true;  // IFD1 with a JPEG thumbnail, last in the block
};

// An APP1 payload laid out as cameras write it, offsets from the TIFF header ("II" or "MM"):
//   0 header, IFD0 at 8: Orientation, Make (at 50), the EXIF IFD's pointer (60), link (IFD1 or 0)
//   60 EXIF IFD: DateTimeOriginal (at 78)
//   98 IFD1: Compression, JPEGInterchangeFormat (140), JPEGInterchangeFormatLength
//   140 the thumbnail, to the end
// The constants below are payload positions of fields a test may change.
std::vector<std::uint8_t> ExifPayload(const ExifOptions& options = {});

namespace exif_at {
inline constexpr std::size_t kTiff = 6;
inline constexpr std::size_t kByteOrder = kTiff;
inline constexpr std::size_t kMagic = kTiff + 2;
inline constexpr std::size_t kIfd0Offset = kTiff + 4;
inline constexpr std::size_t kIfd0Count = kTiff + 8;
inline constexpr std::size_t kOrientationValue = kTiff + 18;
inline constexpr std::size_t kMakeCount = kTiff + 26;
inline constexpr std::size_t kMakeOffset = kTiff + 30;
inline constexpr std::size_t kExifIfdPointer = kTiff + 42;
inline constexpr std::size_t kIfd1Link = kTiff + 46;
inline constexpr std::size_t kExifIfdCount = kTiff + 60;
inline constexpr std::size_t kDateOffset = kTiff + 70;
inline constexpr std::size_t kIfd1 = kTiff + 98;
inline constexpr std::size_t kThumbnailOffsetTag = kTiff + 112;
inline constexpr std::size_t kThumbnailOffset = kTiff + 120;
inline constexpr std::size_t kThumbnailLengthTag = kTiff + 124;
inline constexpr std::size_t kThumbnailLength = kTiff + 132;
inline constexpr std::size_t kThumbnail = kTiff + 140;
}  // namespace exif_at

// An APP1 payload with the picture's size and where it was taken, offsets from the TIFF header:
//   0 header, IFD0 at 8: Orientation 6, the EXIF IFD's pointer, the GPS IFD's pointer, link 0
//   50 EXIF IFD: PixelXDimension and PixelYDimension, SHORTs or, with `longSizes`, LONGs
//   80 GPS IFD: GPSVersionID, GPSLatitudeRef "N", GPSLatitude (three RATIONALs at 122)
std::vector<std::uint8_t> GpsExifPayload(bool bigEndian, std::uint32_t width, std::uint32_t height,
                                         bool longSizes = false);

namespace gps_exif_at {
inline constexpr std::size_t kTiff = exif_at::kTiff;
inline constexpr std::size_t kByteOrder = kTiff;
inline constexpr std::size_t kMagic = kTiff + 2;
inline constexpr std::size_t kIfd0Offset = kTiff + 4;
inline constexpr std::size_t kPixelWidthEntry = kTiff + 52;
inline constexpr std::size_t kPixelHeightEntry = kTiff + 64;
inline constexpr std::size_t kGpsIfd = kTiff + 80;
inline constexpr std::size_t kGpsLatitude = kTiff + 122;
inline constexpr std::size_t kEnd = kTiff + 146;
// The latitude's numerators and denominators: 35 39 29.00 degrees, minutes, seconds.
inline constexpr std::array<std::uint32_t, 6> kLatitude = {35, 1, 39, 1, 2900, 100};
}  // namespace gps_exif_at

// How a camera stores a picture that is upright at W x H under each EXIF orientation (1..8): the
// stored pixel (x, y) is the upright pixel at UprightPixelOf(orientation, x, y, W, H); pictures of
// orientations 5 to 8 are stored H x W.
inline std::pair<int, int> UprightPixelOf(int orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {w - 1 - y, x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {y, h - 1 - x};
    default:
      return {x, y};
  }
}

// Stores a 16- or 32-bit number at a payload position in the block's byte order.
void Put16(std::vector<std::uint8_t>& payload, std::size_t at, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& payload, std::size_t at, std::uint32_t value);
std::uint16_t Get16(const std::vector<std::uint8_t>& payload, std::size_t at);
std::uint32_t Get32(const std::vector<std::uint8_t>& payload, std::size_t at);

// The ICC profile chunk `number` of `count` holding `bytes`.
std::vector<std::uint8_t> IccChunk(int number, int count, const std::string& bytes);

// The stream with `markers` put right after its start-of-image marker, in their order.
std::string WithMarkers(const std::string& jpeg, const std::vector<jpeg::Marker>& markers);

// The markers of a stream up to its first scan, start-of-image excluded.
std::vector<jpeg::Marker> MarkersOf(const std::string& jpeg);

// The markers of `code` among them, in their order.
std::vector<jpeg::Marker> Only(const std::vector<jpeg::Marker>& markers, int code);

// The ICC profile the markers carry, joined from its chunks: empty for none, and one byte, 1,
// when the chunks do not make one profile.
std::vector<std::uint8_t> ProfileOf(const std::vector<jpeg::Marker>& markers);

}  // namespace zel::testing
