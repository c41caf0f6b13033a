// Small routines on program paths (code page 932, '\' separators) that the album needs.
#pragma once

#include <cstddef>
#include <string_view>

namespace zel {

// A first byte of a two-byte code page 932 character (0x81-0x9F, 0xE0-0xFC). Its second byte may
// be 0x5C, the same value as '\', and must not be taken for a separator.
constexpr bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The offset of the file-name part: the first character after the last '\' separator (the
// length of the path when it ends with one, 0 when it has none). Second bytes of two-byte
// characters are not separators.
std::size_t FileNameOffset(std::string_view path);

// True when the two paths are equal with ASCII letters compared without regard to case (second
// bytes of two-byte characters compare exactly).
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace zel
