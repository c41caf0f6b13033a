/*
 * Scans code page 932 paths byte by byte and steps over each lead byte's second byte, so a 0x5C
 * inside a two-byte character is never taken for a separator or case-folded.
 */
#include "album/path_text.h"

namespace zel {

std::size_t FileNameOffset(std::string_view path) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(c)) {
      ++i;  // skip the second byte
    } else if (c == '\\') {
      // For "C:\x\y.jpg" the last separator is at 4, so the offset is 5.
      offset = i + 1;
    }
  }
  return offset;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](unsigned char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (IsCp932LeadByte(ca)) {
      // Two-byte characters match byte for byte, both bytes.
      if (ca != cb) return false;
      // Equal sizes make b[i + 1] valid wherever a[i + 1] is; a lead byte at the very end has no
      // second byte to compare.
      if (i + 1 < a.size() && a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (fold(ca) != fold(cb)) return false;
  }
  return true;
}

}  // namespace zel
