// The current directory and full-path resolution with GetFullPathNameA's rules.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <mutex>

#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

struct CurrentState {
  std::mutex mutex;
  std::optional<std::string> directory;  // a full path ending with '\'
};

CurrentState& Current() {
  static CurrentState state;
  return state;
}

std::string InitialCurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) != nullptr) {
    if (auto program = detail::ProgramPathOfHost(buffer)) {
      if (program->back() != '\\') *program += '\\';
      if (program->size() < kMaxPath) return *program;
    }
  }
  return "Z:\\";
}

bool IsDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True when the path's last character is a separator (not the second byte of a pair).
bool EndsWithSeparator(std::string_view path) {
  std::size_t i = 0;
  bool last = false;
  while (i < path.size()) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(byte) && i + 1 < path.size()) {
      i += 2;
      last = false;
    } else {
      last = IsSeparator(path[i]);
      ++i;
    }
  }
  return last;
}

}  // namespace

std::string CurrentDirectory() {
  CurrentState& state = Current();
  std::lock_guard lock(state.mutex);
  if (!state.directory) state.directory = InitialCurrentDirectory();
  return *state.directory;
}

int SetCurrentDirectory(std::string_view programPath) {
  auto full = FullPath(programPath);
  if (!full) return 0;
  const std::uint32_t attributes = GetAttributes(*full);
  if (attributes == kInvalidAttributes || (attributes & kAttrDirectory) == 0) return 0;
  if (!EndsWithSeparator(*full)) *full += '\\';
  if (full->size() >= kMaxPath) return 0;
  CurrentState& state = Current();
  std::lock_guard lock(state.mutex);
  state.directory = std::move(*full);
  return 1;
}

std::optional<std::string> FullPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;

  std::string given;
  if (path.front() == '/') {
    // A host path, as a person on Linux types it; its text is CP932 like every program string.
    std::string hostForm(path);
    for (std::size_t i = FindSeparator(hostForm); i != std::string::npos;
         i = FindSeparator(hostForm, i + 1)) {
      hostForm[i] = '/';
    }
    auto utf8 = Cp932ToUtf8(hostForm);
    if (!utf8) return std::nullopt;
    auto program = detail::ProgramPathOfHost(*utf8);
    if (!program) return std::nullopt;
    given = std::move(*program);
  } else {
    given.assign(path);
  }

  // The drive prefix ("C:") and the part below the drive's root.
  std::string prefix;
  std::string below;
  if (given.size() >= 2 && IsDriveLetter(given[0]) && given[1] == ':') {
    if (given.size() >= 3 && IsSeparator(given[2])) {
      prefix = given.substr(0, 2);
      below = given.substr(3);
    } else {
      // Drive-relative: against the current directory when it is on that drive, else the root.
      const std::string current = CurrentDirectory();
      prefix = given.substr(0, 2);
      if (std::toupper(static_cast<unsigned char>(current[0])) ==
          std::toupper(static_cast<unsigned char>(given[0]))) {
        below = current.substr(3) + given.substr(2);
      } else {
        below = given.substr(2);
      }
    }
  } else if (IsSeparator(given[0])) {
    // "\\server\share" names a network share, which has no place in the drive table.
    if (given.size() >= 2 && IsSeparator(given[1])) return std::nullopt;
    const std::string current = CurrentDirectory();
    prefix = current.substr(0, 2);
    below = given.substr(1);
  } else {
    const std::string current = CurrentDirectory();
    prefix = current.substr(0, 2);
    below = current.substr(3) + given;
  }

  std::vector<std::string_view> kept;
  for (std::string_view part : detail::SplitProgramPath(below)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }

  std::string result = prefix + '\\';
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += '\\';
    result += kept[i];
  }
  if (!kept.empty() && EndsWithSeparator(given)) result += '\\';
  if (result.size() >= kMaxPath) return std::nullopt;
  return result;
}

namespace detail {

std::vector<std::string_view> SplitProgramPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < path.size()) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(byte) && i + 1 < path.size()) {
      i += 2;
      continue;
    }
    if (IsSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  parts.push_back(path.substr(start));
  return parts;
}

}  // namespace detail
}  // namespace zel::platform
