// Program paths as text: the one place that knows how to walk them.
//
// A program path is code page 932 text with '\' separators ("C:\photos\trip.zel"). Most
// characters are one byte (ASCII and the half-width katakana 0xA1-0xDF), but a lead byte
// (0x81-0x9F, 0xE0-0xFC) starts a two-byte character whose second byte may have the value of '\':
// "表" is 0x95 0x5C and "ソ" is 0x83 0x5C. A byte-wise search takes such a second byte for a
// separator and cuts the name in two, so every routine here steps from character to character. A
// lead byte at the very end of the text has no second byte and stands alone.
//
// Nothing here touches the file system; the routines that do (full paths, long names, folder
// chains) are in platform/path_routines.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

// A path buffer holds 259 bytes and the terminating zero.
inline constexpr std::size_t kMaxPath = 260;

inline constexpr char kSeparator = '\\';

constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Where the character after the one that begins at `at` begins (at most text.size()).
//   for (std::size_t i = 0; i < text.size(); i = NextCharacter(text, i)) ...
std::size_t NextCharacter(std::string_view text, std::size_t at);

// The position of the first separator at or after `from`, or npos. `from` may fall on the second
// byte of a character: that byte is never a separator.
std::size_t FindSeparator(std::string_view path, std::size_t from = 0);
// The position of the last separator, or npos.
std::size_t FindLastSeparator(std::string_view path);

std::size_t CountSeparators(std::string_view path);
bool EndsWithSeparator(std::string_view path);
// Appends '\' unless the path ends with a separator already; an empty path becomes "\".
void EnsureTrailingSeparator(std::string& path);

// True for a path that begins with two separators, "\\server\share\x.jpg": a network share,
// which has no place in the drive table.
bool IsNetworkPath(std::string_view path);

// Turns every '/' into '\', for paths typed with either. ('/' is never the second byte of a
// character.)
std::string WithBackslashes(std::string_view path);

// The parts between separators, empty ones included: "C:\a\\b\" gives "C:", "a", "", "b", "".
std::vector<std::string_view> PathComponents(std::string_view path);

// Where the file-name part begins: after the last separator; the size of the path when it ends
// with one, 0 when it has none.
std::size_t FileNameOffset(std::string_view path);
// The path up to and with its last separator ("" when it has none): C:\a\b.jpg gives C:\a\.
std::string_view DirectoryPart(std::string_view path);
// The path after its last separator: C:\a\b.jpg gives b.jpg, C:\a\ gives "".
std::string_view FileNamePart(std::string_view path);

// The extension of `path` without its dot: a view into `path` (so it must outlive the result),
// empty at the end of `path` when there is none. The dot is the last one after the first
// character, or the first character itself; a dot inside a folder name does not count.
// C:\dir\pic.tar.zel gives "zel", C:\a.b\pic gives "", .zel gives "zel".
std::string_view PathExtension(std::string_view path);

// Cuts `text` to at most `limit` bytes on a character boundary, so that a cut never leaves the
// first byte of a two-byte character behind. A path cut for a path buffer takes kMaxPath - 1.
void CutTo(std::string& text, std::size_t limit);

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// True when the texts are equal with the ASCII letters A-Z and a-z taken for each other, whatever
// the locale. Two-byte characters compare exactly, both bytes: "ア" (0x83 0x41) is not "ヂ"
// (0x83 0x61) in another case.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace zel::platform
