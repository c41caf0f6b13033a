/*
 * Each routine resolves a program path with FullPath, then walks its '\' separators with
 * FindSeparator, starting after the drive's "X:\". It asks the host layer about each prefix:
 * StoredName for its spelling, GetAttributes, CreateFolder or FindEntries.
 */
#include "platform/path_routines.h"

namespace zel::platform {

std::string DirectoryOfPath(std::string_view path) {
  auto full = FullPath(path);
  if (!full) return std::string();
  std::string directory(DirectoryPart(*full));
  EnsureTrailingSeparator(directory);
  return directory;
}

int ResolveLongPath(std::string_view path, std::string& out, std::size_t* namePosition) {
  out.clear();
  auto full = FullPath(path);
  if (!full) return 0;
  // The first two characters are the drive, as in C:.
  const std::size_t first = FindSeparator(*full, 2);
  if (first == std::string::npos) return 0;
  out = full->substr(0, first + 1);
  // Each separator after the root's ends one folder prefix. For C:\a\b.txt, first is 2 and out
  // starts as "C:\"; the separator at 4 looks up "C:\a", and the final StoredName supplies the
  // file name.
  for (std::size_t separator = FindSeparator(*full, first + 1); separator != std::string::npos;
       separator = FindSeparator(*full, separator + 1)) {
    auto stored = StoredName(std::string_view(*full).substr(0, separator));
    // An unresolved folder leaves out holding only the folders before it.
    if (!stored) return 0;
    out += *stored;
    out += kSeparator;
  }
  if (namePosition != nullptr) *namePosition = out.size();
  // A path ending with '\' names no entry of its own.
  if (EndsWithSeparator(*full)) return 0;
  auto stored = StoredName(*full);
  if (!stored) return 0;
  out += *stored;
  // Over-long results still leave the text in out but answer 0.
  return out.size() < kMaxPath ? 1 : 0;
}

int IsExistingDirectory(std::string_view path) {
  if (path.size() >= kMaxPath) return 0;
  // Only one trailing '\' is removed, so "\" becomes empty and answers 0.
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  if (path.empty()) return 0;
  const std::uint32_t attributes = GetAttributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttrDirectory) != 0 ? 1 : 0;
}

int PathExists(std::string_view path) { return FindEntries(path).empty() ? 0 : 1; }

int CreateDirectoryChain(std::string_view path) {
  auto full = FullPath(path);
  if (!full) return 0;
  const std::size_t first = FindSeparator(*full, 2);
  if (first == std::string::npos) return 0;
  // Only prefixes ending at a separator are made, so a last component without a trailing '\' is
  // never created.
  for (std::size_t separator = FindSeparator(*full, first + 1); separator != std::string::npos;
       separator = FindSeparator(*full, separator + 1)) {
    const std::string_view folder = std::string_view(*full).substr(0, separator);
    // Existing folders pass without CreateFolder being called.
    if (!IsExistingDirectory(folder) && !CreateFolder(folder)) return 0;
  }
  return 1;
}

int EnumerateFolder(std::string_view pattern, const EnumerateFunction& function) {
  // The callback's folder argument comes from the pattern, not from each entry.
  std::string folder = FindSeparator(pattern) == std::string_view::npos
                           ? CurrentDirectory()
                           : std::string(DirectoryPart(pattern));
  EnsureTrailingSeparator(folder);

  int count = 0;
  for (const EntryInfo& entry : FindEntries(pattern)) {
    if (entry.name == "." || entry.name == "..") continue;
    if (!function || function(folder, entry, entry.attributes) == 1) ++count;
  }
  return count;
}

}  // namespace zel::platform
