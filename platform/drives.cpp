// The drive table: letters A-Z mapped to host directories.
#include <array>
#include <cstdlib>
#include <mutex>

#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

// One table for the whole process, its slot i for the letter 'A' + i, guarded by the mutex for
// every read and change.
struct DriveTable {
  std::mutex mutex;
  std::array<std::optional<std::string>, 26> roots;

  // A fresh table maps Z to "/", so the host's root is reachable before any mapping is made.
  DriveTable() { roots['Z' - 'A'] = "/"; }
};

DriveTable& Table() {
  static DriveTable table;
  return table;
}

// Lower and upper case share a slot ('c' gives 2); any other character gives -1, which every
// caller checks before indexing.
int LetterIndex(char letter) { return IsAsciiLetter(letter) ? ToUpperAscii(letter) - 'A' : -1; }

}  // namespace

int MapDrive(char letter, std::string_view hostDirectory) {
  const int index = LetterIndex(letter);
  // Only an absolute, non-empty folder is taken; on 0 the table is left unchanged.
  if (index < 0 || hostDirectory.empty() || hostDirectory.front() != '/') return 0;
  if (hostDirectory.find('\0') != std::string_view::npos) return 0;
  DriveTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.roots[index] = detail::NormalizeDriveRoot(hostDirectory);
  return 1;
}

void UnmapDrive(char letter) {
  const int index = LetterIndex(letter);
  if (index < 0) return;
  DriveTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.roots[index].reset();
}

void ResetDrives() {
  DriveTable& table = Table();
  std::lock_guard lock(table.mutex);
  for (auto& root : table.roots) root.reset();
  // Puts back the Z mapping the constructor makes.
  table.roots['Z' - 'A'] = "/";
}

// Parts are split at ';' and empty ones are skipped: "C=/c;;x;D=/d" maps C and D and answers 0 for
// "x", since a bad part does not stop the later ones.
int MapDrivesFromText(std::string_view mapping) {
  int ok = 1;
  while (!mapping.empty()) {
    const std::size_t end = mapping.find(';');
    const std::string_view part = mapping.substr(0, end);
    mapping = end == std::string_view::npos ? std::string_view() : mapping.substr(end + 1);
    if (part.empty()) continue;
    if (part.size() < 3 || part[1] != '=' || !MapDrive(part[0], part.substr(2))) ok = 0;
  }
  return ok;
}

int MapDrivesFromEnvironment() {
  const char* mapping = std::getenv("ZELRESIZE_DRIVES");
  if (mapping == nullptr) return 1;
  return MapDrivesFromText(mapping);
}

std::optional<std::string> DriveRoot(char letter) { return detail::DriveHostRoot(letter); }

// With only Z mapped, the mask is 1 << 25.
std::uint32_t LogicalDriveMask() {
  DriveTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < table.roots.size(); ++i) {
    if (table.roots[i]) mask |= 1u << i;
  }
  return mask;
}

DriveType GetDriveType(std::string_view root) {
  if (root.size() < 2 || root[1] != ':') return DriveType::NoRootDir;
  // Only "C:" or "C:" followed by one separator names a root; anything longer does not.
  if (root.size() > 3 || (root.size() == 3 && !EndsWithSeparator(WithBackslashes(root)))) {
    return DriveType::NoRootDir;
  }
  return detail::DriveHostRoot(root[0]) ? DriveType::Fixed : DriveType::NoRootDir;
}

namespace detail {

std::string NormalizeDriveRoot(std::string_view directory) {
  std::string root(directory);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::optional<std::string> DriveHostRoot(char letter) {
  const int index = LetterIndex(letter);
  if (index < 0) return std::nullopt;
  DriveTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.roots[index];
}

std::array<std::optional<std::string>, 26> DriveTableSnapshot() {
  DriveTable& table = Table();
  std::lock_guard lock(table.mutex);
  // A copy taken under the lock, so the caller sees all 26 slots as they stood at one moment.
  return table.roots;
}

}  // namespace detail
}  // namespace zel::platform
