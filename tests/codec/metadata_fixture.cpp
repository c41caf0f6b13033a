/*
 * Builds EXIF payloads byte by byte at fixed offsets, ICC profile chunks and JPEG marker segments,
 * and reads markers back out of a stream. Every number in an EXIF payload goes through Put16 or
 * Put32, and both read the byte order from the payload itself. So the "II" or "MM" mark must be
 * written before any number. ExifPayload and GpsExifPayload lay out IFD entries with PutEntry;
 * offsets in the entries' value fields count from the TIFF header at payload position 6. MarkersOf
 * undoes WithMarkers, and ProfileOf joins the ICC chunks of APP2 markers through the program's own
 * metadata reader.
 */
#include "tests/codec/metadata_fixture.h"

#include <algorithm>

namespace zel::testing {
namespace {

bool BigEndian(const std::vector<std::uint8_t>& payload) {
  // Reads the mark at position 6, so the payload must already be at least seven bytes long and
  // carry its mark; any byte other than 'M' counts as little-endian.
  return payload[exif_at::kByteOrder] == 'M';
}

// One IFD entry at payload position `at`.
void PutEntry(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t tag, std::uint16_t type,
              std::uint32_t count, std::uint32_t value) {
  Put16(p, at, tag);
  Put16(p, at + 2, type);
  Put32(p, at + 4, count);
  // A single SHORT sits in the first two bytes of its four-byte field, with the rest zero. The
  // value 6 gives 00 06 00 00 in "MM" and 06 00 00 00 in "II", where Put32 alone would give 00 00
  // 00 06 in "MM".
  if (type == 3 && count == 1) {
    Put32(p, at + 8, 0);
    Put16(p, at + 8, static_cast<std::uint16_t>(value));  // left-justified in its field
  } else {
    Put32(p, at + 8, value);
  }
}

void PutText(std::vector<std::uint8_t>& p, std::size_t at, const std::string& text) {
  // The text must fit in the payload from `at` on, since the vector is not grown.
  std::copy(text.begin(), text.end(), p.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

void Put16(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t value) {
  const bool big = BigEndian(p);
  p[at] = static_cast<std::uint8_t>(big ? value >> 8 : value);
  p[at + 1] = static_cast<std::uint8_t>(big ? value : value >> 8);
}

void Put32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t value) {
  const bool big = BigEndian(p);
  // The low half goes at at+2 in big-endian and at `at` in little-endian, so 0x12345678 becomes 12
  // 34 56 78 in "MM" and 78 56 34 12 in "II".
  Put16(p, at + (big ? 2 : 0), static_cast<std::uint16_t>(value));
  Put16(p, at + (big ? 0 : 2), static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t Get16(const std::vector<std::uint8_t>& p, std::size_t at) {
  return static_cast<std::uint16_t>(BigEndian(p) ? p[at] << 8 | p[at + 1] : p[at] | p[at + 1] << 8);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& p, std::size_t at) {
  const std::uint32_t first = Get16(p, at);
  const std::uint32_t second = Get16(p, at + 2);
  // Joins the halves in the order Put32 split them, so Get32 reads back what Put32 wrote in either
  // byte order.
  return BigEndian(p) ? first << 16 | second : second << 16 | first;
}

std::vector<std::uint8_t> ExifPayload(const ExifOptions& options) {
  using namespace exif_at;
  // The thumbnail text is framed by the JPEG start-of-image and end-of-image marker bytes.
  const std::string thumbnail =
      "\xFF\xD8 a thumbnail of the picture before it was resized \xFF\xD9";
  // Without a thumbnail the payload stops at TIFF offset 140, which makes 146 bytes; with one, the
  // thumbnail's bytes follow.
  std::vector<std::uint8_t> p(kThumbnail + (options.thumbnail ? thumbnail.size() : 0), 0);
  PutText(p, 0, std::string("Exif\0\0", 6));
  PutText(p, kByteOrder, options.bigEndian ? "MM" : "II");
  // Comes after the byte-order mark because Put16 reads that mark.
  Put16(p, kMagic, 42);
  Put32(p, kIfd0Offset, 8);

  // IFD0 keeps three entries in both cases, so every later offset stays where exif_at says.
  Put16(p, kIfd0Count, 3);
  if (options.orientation != 0) {
    PutEntry(p, kTiff + 10, 0x0112, 3, 1, static_cast<std::uint32_t>(options.orientation));
  } else {
    PutEntry(p, kTiff + 10, 0x0128, 3, 1, 2);  // ResolutionUnit instead
  }
  // The Make text is ten bytes with its closing zero, too long for the value field, so the entry
  // holds its offset, 50.
  PutEntry(p, kTiff + 22, 0x010F, 2, 10, 50);  // Make
  PutEntry(p, kTiff + 34, 0x8769, 4, 1, 60);   // the EXIF IFD
  // The link after IFD0's three entries points to IFD1 at 98, or is 0 to end the chain; without a
  // thumbnail, bytes 98 to 139 stay zero.
  Put32(p, kIfd1Link, options.thumbnail ? 98 : 0);
  PutText(p, kTiff + 50, std::string("ZelCamera", 10));

  Put16(p, kExifIfdCount, 1);
  // Twenty bytes, nineteen characters and a zero, too long for the field, so the entry holds
  // offset 78; the EXIF IFD's link at 74 is 0.
  PutEntry(p, kTiff + 62, 0x9003, 2, 20, 78);  // DateTimeOriginal
  Put32(p, kTiff + 74, 0);
  PutText(p, kTiff + 78, std::string("2026:12:16 21:00:00", 20));

  if (options.thumbnail) {
    Put16(p, kIfd1, 3);
    PutEntry(p, kIfd1 + 2, 0x0103, 3, 1, 6);  // Compression: JPEG
    // The thumbnail's offset, 140, and its length point at the bytes written last.
    PutEntry(p, kIfd1 + 14, 0x0201, 4, 1, 140);
    PutEntry(p, kIfd1 + 26, 0x0202, 4, 1, static_cast<std::uint32_t>(thumbnail.size()));
    Put32(p, kIfd1 + 38, 0);
    PutText(p, kThumbnail, thumbnail);
  }
  return p;
}

std::vector<std::uint8_t> GpsExifPayload(bool bigEndian, std::uint32_t width, std::uint32_t height,
                                         bool longSizes) {
  using namespace gps_exif_at;
  std::vector<std::uint8_t> p(kEnd, 0);
  PutText(p, 0, std::string("Exif\0\0", 6));
  PutText(p, kByteOrder, bigEndian ? "MM" : "II");
  Put16(p, kMagic, 42);
  Put32(p, kIfd0Offset, 8);

  Put16(p, kTiff + 8, 3);
  PutEntry(p, kTiff + 10, 0x0112, 3, 1, 6);   // Orientation
  PutEntry(p, kTiff + 22, 0x8769, 4, 1, 50);  // the EXIF IFD
  PutEntry(p, kTiff + 34, 0x8825, 4, 1, 80);  // the GPS IFD
  Put32(p, kTiff + 46, 0);

  Put16(p, kTiff + 50, 2);
  // With SHORTs, PutEntry keeps only the low 16 bits of width and height.
  const std::uint16_t type = longSizes ? 4 : 3;
  PutEntry(p, kPixelWidthEntry, 0xA002, type, 1, width);
  PutEntry(p, kPixelHeightEntry, 0xA003, type, 1, height);
  Put32(p, kTiff + 76, 0);

  Put16(p, kTiff + 80, 3);
  // Four BYTEs fit in the value field, so the entry writes 0 there and PutText overwrites it at
  // 90. Bytes go in as they are, in either byte order.
  PutEntry(p, kTiff + 82, 0x0000, 1, 4, 0);  // GPSVersionID
  PutText(p, kTiff + 90, std::string("\2\3\0\0", 4));
  PutEntry(p, kTiff + 94, 0x0001, 2, 2, 0);  // GPSLatitudeRef
  PutText(p, kTiff + 102, std::string("N\0", 2));
  // Three RATIONALs take 24 bytes, held at 122 through 145, the last bytes of the payload.
  PutEntry(p, kTiff + 106, 0x0002, 5, 3, 122);  // GPSLatitude
  Put32(p, kTiff + 118, 0);
  // Each numerator and denominator is written in the block's byte order.
  for (std::size_t i = 0; i < kLatitude.size(); ++i) Put32(p, kGpsLatitude + 4 * i, kLatitude[i]);
  return p;
}

std::vector<std::uint8_t> IccChunk(int number, int count, const std::string& bytes) {
  // A 12-byte identifier with its closing zero, then the chunk's number and count, each cut to one
  // byte.
  std::vector<std::uint8_t> chunk{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
  chunk.push_back(static_cast<std::uint8_t>(number));
  chunk.push_back(static_cast<std::uint8_t>(count));
  chunk.insert(chunk.end(), bytes.begin(), bytes.end());
  return chunk;
}

std::string WithMarkers(const std::string& jpeg, const std::vector<jpeg::Marker>& markers) {
  std::string added;
  for (const jpeg::Marker& marker : markers) {
    // The length counts its own two bytes but not FF and the code. A 14-byte payload gives 16,
    // written 00 10; a payload must stay within 65533 bytes to fit.
    const std::size_t length = marker.payload.size() + 2;
    added += '\xFF';
    added += static_cast<char>(marker.code);
    added += static_cast<char>(length >> 8);
    added += static_cast<char>(length & 0xFF);
    added.append(marker.payload.begin(), marker.payload.end());
  }
  // The markers go right after the first two bytes, which are taken as the start-of-image marker.
  return jpeg.substr(0, 2) + added + jpeg.substr(2);
}

std::vector<jpeg::Marker> MarkersOf(const std::string& jpeg) {
  std::vector<jpeg::Marker> markers;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(jpeg[i]); };
  std::size_t at = 2;
  // Walks the segments from just past start-of-image. It stops at the scan marker DA, at a byte
  // other than FF, or when fewer than four bytes are left.
  while (at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) != 0xDA) {
    const std::size_t length = static_cast<std::size_t>(byte(at + 2) << 8 | byte(at + 3));
    // A length below 2, or one running past the end, stops the walk and keeps the markers found so
    // far.
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    // The payload is the length minus 2 bytes after the length field. A segment at 2 with length
    // 16 takes bytes 6 to 17, and the next segment starts at 20.
    markers.push_back({byte(at + 1), std::vector<std::uint8_t>(jpeg.begin() + at + 4,
                                                               jpeg.begin() + at + 2 + length)});
    at += 2 + length;
  }
  return markers;
}

std::vector<jpeg::Marker> Only(const std::vector<jpeg::Marker>& markers, int code) {
  std::vector<jpeg::Marker> some;
  for (const jpeg::Marker& marker : markers) {
    if (marker.code == code) some.push_back(marker);
  }
  return some;
}

std::vector<std::uint8_t> ProfileOf(const std::vector<jpeg::Marker>& markers) {
  jpeg::SourceMetadata carried;
  for (const jpeg::Marker& marker : Only(markers, jpeg::kMarkerApp2)) {
    carried.Take(marker.code, marker.payload);
  }
  // A nullopt from IccProfileOf becomes the one-byte vector {1}, so a test compares a single
  // vector for every outcome.
  return jpeg::IccProfileOf(carried).value_or(std::vector<std::uint8_t>{1});
}

}  // namespace zel::testing
