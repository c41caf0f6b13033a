#include "job/path_routines.h"

#include <cstdio>

namespace zel {
namespace {

// True when the last character of `path` is a separator, not the second byte of a pair.
bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && platform::FindLastSeparator(path) == path.size() - 1;
}

// Cuts `text` to at most `limit` bytes without leaving the first half of a double-byte character.
void CutTo(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = 0;
  while (end < limit) {
    const std::size_t length =
        platform::IsCp932LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + length > limit) break;
    end += length;
  }
  text.resize(end);
}

}  // namespace

std::string MakeOutputPath(const JobSettings& settings, std::uint32_t savedCount,
                           std::size_t bufferSize) {
  std::string path = settings.outputDirectory + settings.baseFileName;
  // Unsigned arithmetic: the number wraps like the 32-bit counter it is.
  const std::uint32_t number = settings.startNumber + savedCount;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(number % 100000u));
  path += digits;
  path += settings.outputFormat == kOutputFormatJpeg ? ".jpg" : ".bmp";
  CutTo(path, bufferSize == 0 ? 0 : bufferSize - 1);
  return path;
}

std::string DirectoryOfPath(std::string_view path) {
  auto full = platform::FullPath(path);
  if (!full) return std::string();
  const std::size_t separator = platform::FindLastSeparator(*full);
  if (separator != std::string::npos) full->resize(separator + 1);
  if (!EndsWithSeparator(*full)) *full += '\\';
  return *full;
}

std::string_view PathExtension(std::string_view path) {
  const std::size_t dot = path.size() > 1 ? path.rfind('.') : std::string_view::npos;
  // A dot can never be the second byte of a double-byte character, so rfind is safe here.
  if (dot != std::string_view::npos && dot >= 1) {
    if (platform::FindSeparator(path, dot + 1) == std::string_view::npos) {
      return path.substr(dot + 1);
    }
  } else if (!path.empty() && path.front() == '.' &&
             platform::FindSeparator(path, 1) == std::string_view::npos) {
    return path.substr(1);
  }
  return path.substr(path.size());
}

int ResolveLongPath(std::string_view path, std::string& out, std::size_t* namePosition) {
  out.clear();
  auto full = platform::FullPath(path);
  if (!full) return 0;
  // The first two characters are the drive, as in C:.
  const std::size_t first = platform::FindSeparator(*full, 2);
  if (first == std::string::npos) return 0;
  out = full->substr(0, first) + '\\';
  for (std::size_t separator = platform::FindSeparator(*full, first + 1);
       separator != std::string::npos; separator = platform::FindSeparator(*full, separator + 1)) {
    auto stored = platform::StoredName(std::string_view(*full).substr(0, separator));
    if (!stored) return 0;
    out += *stored;
    out += '\\';
  }
  if (namePosition != nullptr) *namePosition = out.size();
  // A path ending with '\' names no entry of its own.
  if (EndsWithSeparator(*full)) return 0;
  auto stored = platform::StoredName(*full);
  if (!stored) return 0;
  out += *stored;
  return out.size() < platform::kMaxPath ? 1 : 0;
}

int IsExistingDirectory(std::string_view path) {
  if (path.size() >= platform::kMaxPath) return 0;
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  if (path.empty()) return 0;
  const std::uint32_t attributes = platform::GetAttributes(path);
  return attributes != platform::kInvalidAttributes && (attributes & platform::kAttrDirectory) != 0
             ? 1
             : 0;
}

int PathExists(std::string_view path) { return platform::FindEntries(path).empty() ? 0 : 1; }

int CreateDirectoryChain(std::string_view path) {
  auto full = platform::FullPath(path);
  if (!full) return 0;
  const std::size_t first = platform::FindSeparator(*full, 2);
  if (first == std::string::npos) return 0;
  for (std::size_t separator = platform::FindSeparator(*full, first + 1);
       separator != std::string::npos; separator = platform::FindSeparator(*full, separator + 1)) {
    const std::string_view folder = std::string_view(*full).substr(0, separator);
    if (!IsExistingDirectory(folder) && !platform::CreateFolder(folder)) return 0;
  }
  return 1;
}

}  // namespace zel
