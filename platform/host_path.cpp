// Program paths <-> host paths: the drive table, then each component matched on disk.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "platform/entry_kind.h"
#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool EntryExists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

// Host components of an absolute host path with "." and ".." folded.
std::vector<std::string_view> LexicalComponents(std::string_view hostPath) {
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= hostPath.size()) {
    std::size_t end = hostPath.find('/', start);
    if (end == std::string_view::npos) end = hostPath.size();
    const std::string_view part = hostPath.substr(start, end - start);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    start = end + 1;
  }
  return kept;
}

// The host path of the entry that the program name `part` names in the host folder `host`, if
// there is one: spelled as typed, else as converted, else as any spelling that the program
// cannot tell from these.
std::optional<std::string> FindComponent(const std::string& host, std::string_view part,
                                         const std::optional<std::string>& typed,
                                         const std::string& converted) {
  for (const std::string* spelling : {typed ? &*typed : nullptr, &converted}) {
    if (spelling == nullptr) continue;
    std::string path = detail::JoinHost(host, *spelling);
    if (EntryExists(path)) return path;
  }
  if (auto stored = detail::FindNameIgnoringCase(host, part)) {
    return detail::JoinHost(host, *stored);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> HostPathOf(std::string_view programPath) {
  auto full = FullPath(programPath);
  if (!full) return std::nullopt;
  return detail::HostPathOfFull(*full);
}

std::optional<std::string> ProgramPathOf(std::string_view hostPath) {
  if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos) return std::nullopt;
  if (hostPath.front() == '/') return detail::ProgramPathOfHost(hostPath);
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::nullopt;
  return detail::ProgramPathOfHost(detail::JoinHost(buffer, hostPath));
}

bool HostEntryExists(std::string_view hostPath) {
  if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos) return false;
  struct stat st;
  return stat(std::string(hostPath).c_str(), &st) == 0;
}

namespace detail {

std::string JoinHost(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::optional<std::string> ProgramNameOf(std::string_view hostName) {
  auto name = Utf8ToCp932(hostName);
  if (!name || FindSeparator(*name) != std::string::npos) return std::nullopt;
  return name;
}

std::optional<std::string> FindNameIgnoringCase(const std::string& directory,
                                                std::string_view name) {
  // A name read from a file may use either of CP932's two codes for one character (0xED40 and
  // 0xFA5C are both 纊); the names read from the disk come back with one of them.
  const auto utf8 = Cp932ToUtf8(name);
  const auto sought = utf8 ? Utf8ToCp932(*utf8) : std::nullopt;
  if (!sought) return std::nullopt;
  std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    const auto programName = ProgramNameOf(candidate);
    if (!programName || !EqualIgnoringAsciiCase(*programName, *sought)) continue;
    if (!found || candidate < *found) found = std::string(candidate);
  }
  return found;
}

std::optional<std::string> HostPathOfFull(std::string_view fullPath) {
  if (fullPath.size() < 3) return std::nullopt;
  auto root = DriveHostRoot(fullPath[0]);
  if (!root) return std::nullopt;
  std::string host = *root;
  bool onDisk = true;  // every component so far exists
  for (std::string_view part : PathComponents(fullPath.substr(3))) {
    if (part.empty()) continue;
    auto converted = Cp932ToUtf8(part);
    if (!converted) return std::nullopt;
    const auto typed = TypedSpellingOf(part);
    auto found = onDisk ? FindComponent(host, part, typed, *converted) : std::nullopt;
    onDisk = found.has_value();
    host = found ? std::move(*found) : JoinHost(host, typed.value_or(*converted));
  }
  return host;
}

std::optional<std::string> ProgramPathOfHost(std::string_view absoluteHostPath) {
  if (absoluteHostPath.empty() || absoluteHostPath.front() != '/') return std::nullopt;
  const std::vector<std::string_view> parts = LexicalComponents(absoluteHostPath);

  // The drive whose root covers the most leading components.
  const auto roots = DriveTableSnapshot();
  int bestLetter = -1;
  std::size_t bestDepth = 0;
  for (int letter = 0; letter < 26; ++letter) {
    if (!roots[letter]) continue;
    const std::vector<std::string_view> rootParts = LexicalComponents(*roots[letter]);
    if (rootParts.size() > parts.size()) continue;
    bool covers = true;
    for (std::size_t i = 0; i < rootParts.size() && covers; ++i) covers = rootParts[i] == parts[i];
    if (!covers) continue;
    if (bestLetter < 0 || rootParts.size() > bestDepth) {
      bestLetter = letter;
      bestDepth = rootParts.size();
    }
  }
  if (bestLetter < 0) return std::nullopt;

  std::string program;
  program += static_cast<char>('A' + bestLetter);
  program += ":\\";
  for (std::size_t i = bestDepth; i < parts.size(); ++i) {
    auto name = ProgramNameOf(parts[i]);
    if (!name) return std::nullopt;
    if (i > bestDepth) program += kSeparator;
    program += *name;
  }
  if (parts.size() > bestDepth && absoluteHostPath.back() == '/') program += kSeparator;
  if (program.size() >= kMaxPath) return std::nullopt;
  return program;
}

}  // namespace detail
}  // namespace zel::platform
