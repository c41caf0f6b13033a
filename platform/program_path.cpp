/*
 * Steps through CP932 path text one character at a time. FindSeparator is the base walk, and the
 * last-separator, count, component and extension routines all loop over it; the file-name and
 * directory parts split at FileNameOffset.
 */
#include "platform/program_path.h"

#include <algorithm>

namespace zel::platform {
namespace {

constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

std::size_t NextCharacter(std::string_view text, std::size_t at) {
  // `at` must lie inside `text`; a lead byte that is the final byte counts as one byte on its own.
  const bool pair = IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size();
  return at + (pair ? 2 : 1);
}

std::size_t FindSeparator(std::string_view path, std::size_t from) {
  // Walks from 0 rather than from `from`, so a second byte at or after `from` is never taken for a
  // separator.
  for (std::size_t i = 0; i < path.size(); i = NextCharacter(path, i)) {
    if (i >= from && path[i] == kSeparator) return i;
  }
  return std::string_view::npos;
}

bool IsNetworkPath(std::string_view path) {
  // For \\server the separators are at 0 and 1, so this is true; for \a\b the second one is at 2,
  // so it is false.
  return FindSeparator(path) == 0 && FindSeparator(path, 1) == 1;
}

std::size_t FindLastSeparator(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = FindSeparator(path); i != std::string_view::npos;
       i = FindSeparator(path, i + 1)) {
    last = i;
  }
  return last;
}

std::size_t CountSeparators(std::string_view path) {
  std::size_t count = 0;
  for (std::size_t i = FindSeparator(path); i != std::string_view::npos;
       i = FindSeparator(path, i + 1)) {
    ++count;
  }
  return count;
}

bool EndsWithSeparator(std::string_view path) {
  // A final 0x5C that is the second byte of 表 is not a separator, so this is false for such a
  // path.
  return !path.empty() && FindLastSeparator(path) == path.size() - 1;
}

void EnsureTrailingSeparator(std::string& path) {
  if (!EndsWithSeparator(path)) path += kSeparator;
}

std::string WithBackslashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '/', kSeparator);
  return result;
}

std::vector<std::string_view> PathComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t cut = FindSeparator(path); cut != std::string_view::npos;
       cut = FindSeparator(path, cut + 1)) {
    parts.push_back(path.substr(start, cut - start));
    start = cut + 1;
  }
  // The piece after the last separator is always added, so an empty path gives one empty part.
  parts.push_back(path.substr(start));
  return parts;
}

std::size_t FileNameOffset(std::string_view path) {
  const std::size_t last = FindLastSeparator(path);
  return last == std::string_view::npos ? 0 : last + 1;
}

std::string_view DirectoryPart(std::string_view path) {
  return path.substr(0, FileNameOffset(path));
}

std::string_view FileNamePart(std::string_view path) { return path.substr(FileNameOffset(path)); }

std::string_view PathExtension(std::string_view path) {
  // A dot is never the second byte of a character, so a plain search finds only real dots.
  const std::size_t dot = path.size() > 1 ? path.rfind('.') : std::string_view::npos;
  std::size_t start = path.size();
  if (dot != std::string_view::npos && dot >= 1) {
    start = dot + 1;
  } else if (!path.empty() && path.front() == '.') {
    start = 1;
  }
  // For C:\a.b\pic the dot at 4 gives start 5, but a separator follows at 6, so the extension is
  // empty.
  if (FindSeparator(path, start) != std::string_view::npos) start = path.size();
  return path.substr(start);
}

void CutTo(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = 0;
  // With ab表c and limit 3, the character starts are 0, 1, 2, then 4; end stays 2, and the text
  // becomes ab.
  for (std::size_t next = 0; next <= limit; next = NextCharacter(text, next)) end = next;
  text.resize(end);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t next = NextCharacter(a, i);
    // Character boundaries come from `a` only, and a two-byte character must match `b` byte for
    // byte.
    if (next - i == 2) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i = next;
  }
  return true;
}

}  // namespace zel::platform
