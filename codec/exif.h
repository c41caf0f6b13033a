// The EXIF block of a camera JPEG (the payload of its APP1 marker: "Exif\0\0", then a TIFF
// structure): the picture's orientation, and the block rewritten for a resized copy: without its
// thumbnail, upright when the pixels were turned, sized as written, without GPS when asked.
//
// The block is outside input. Its header must be a TIFF header ("II" or "MM", then 42), and every
// table and value it points to must lie inside it: the tables of IFD0, of the EXIF, GPS and
// interoperability IFDs below it, of IFD1 (the thumbnail's IFD), and the thumbnail's data, as
// JPEG (JPEGInterchangeFormat and its length) or strips (StripOffsets and StripByteCounts). A
// block that points outside itself is refused as a whole. Entries of types unknown here are
// passed over. Nothing is followed beyond those IFDs, so a walk ends after at most six tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zel::exif {

// What a checked block holds for the rewrite.
struct ExifBlock {
  bool bigEndian = false;  // "MM"
  // The Orientation of IFD0 (1..8): how the stored pixels are turned to be seen upright; 0 when
  // the block has none or a value outside 1..8, which counts as upright.
  int orientation = 0;
  // Where in the payload the Orientation's value lies, when IFD0 holds one as a SHORT.
  std::optional<std::size_t> orientationAt;
  // Where IFD0's link to IFD1 lies; its value is 0 when there is no IFD1.
  std::size_t ifd1LinkAt = 0;
  bool hasIfd1 = false;
  // The payload's length without IFD1 and the thumbnail: shorter than the payload when they lie
  // after everything the other IFDs point to, as cameras write them.
  std::size_t lengthWithoutThumbnail = 0;
  // Where IFD0 lies in the payload (its entry count first).
  std::size_t ifd0At = 0;
  // The indexes of IFD0's entries that point to a GPS IFD (where the picture was taken), in
  // their order, and the payload bytes of those IFDs: their tables and the values they point to.
  std::vector<std::uint16_t> gpsEntries;
  std::vector<std::pair<std::size_t, std::size_t>> gpsBytes;  // (where, how many)
  // Where the EXIF IFD's PixelXDimension and PixelYDimension entries lie, when they hold one
  // SHORT or LONG each: the size of the picture the block describes.
  std::optional<std::size_t> pixelWidthAt;
  std::optional<std::size_t> pixelHeightAt;
};

// True when the payload begins with "Exif\0\0" (the only APP1 payload read here).
bool IsExifPayload(std::span<const std::uint8_t> payload);

// The checked block, or nullopt when the payload is not an EXIF block or points outside itself.
std::optional<ExifBlock> ParseExif(std::span<const std::uint8_t> payload);

// What a resized copy's block says differently from its source's.
struct ExifChanges {
  // The pixels were turned, so they are stored as they are to be seen: Orientation becomes 1.
  bool upright = false;
  // The GPS IFD is unlinked from IFD0 and its bytes are zeroed.
  bool dropGps = false;
  // The written picture's width and height, for PixelXDimension and PixelYDimension.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pixelSize;
};

// The payload for a resized copy of the picture: IFD1 unlinked and its bytes cut off when they
// are last (the thumbnail shows the picture as it was), and the `changes`. `block` is ParseExif's
// answer for the same payload. The result is checked as any block is: nullopt when the changes
// spoil it, which only a block whose tables overlap can make happen.
std::optional<std::vector<std::uint8_t>> RewriteExif(std::span<const std::uint8_t> payload,
                                                     const ExifBlock& block,
                                                     const ExifChanges& changes);

}  // namespace zel::exif
