// The fixed parts of a Zel album file, shared by the album reader and writer and the quick title
// reader, and the numbers of the parameters this program reads. Layout (words little-endian):
//   magic "-ZELFile V1.00-\r" (16 bytes, no NUL)
//   kHeaderMarker, header size, the header's stored parameters
//   per item: kFirstItemMarker for the first, kNextItemMarker for the others, item size, its
//   parameters
//   kEndMarker twice
#pragma once

#include <array>
#include <cstdint>

namespace zel::zel_format {

inline constexpr std::array<char, 16> kMagic = {'-', 'Z', 'E', 'L', 'F', 'i', 'l', 'e',
                                                ' ', 'V', '1', '.', '0', '0', '-', '\r'};
inline constexpr std::uint32_t kHeaderMarker = 0xFFFFFFFFu;
inline constexpr std::uint32_t kFirstItemMarker = 0xFFFF0001u;
inline constexpr std::uint32_t kNextItemMarker = 0xFFFFFFFFu;
inline constexpr std::uint32_t kEndMarker = 0xFFFF0000u;

// Parameter numbers of the header.
inline constexpr std::uint32_t kCoverParam = 1;
inline constexpr std::uint32_t kTitleParam = 2;
inline constexpr std::uint32_t kAlbumPathParam = 3;
// Parameter numbers of an item. The text 0x83 and the value 0x84 are kept, copied and stored
// unchanged; nothing in this program sets or shows them.
inline constexpr std::uint32_t kPicturePathParam = 0x80;
inline constexpr std::uint32_t kCaptionParam = 0x82;
inline constexpr std::uint32_t kKeptTextParam = 0x83;
inline constexpr std::uint32_t kKeptValueParam = 0x84;
inline constexpr std::uint32_t kTransformCodeParam = 0x85;

}  // namespace zel::zel_format
