// The fixed parts of a Zel album file, shared by the album reader and writer and the quick title
// reader. Layout (words little-endian):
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

}  // namespace zel::zel_format
