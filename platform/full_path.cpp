// The current directory and full-path resolution with GetFullPathNameA's rules.
#include <unistd.h>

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
      EnsureTrailingSeparator(*program);
      if (program->size() < kMaxPath) return *program;
    }
  }
  return "Z:\\";
}

// "C:" and its like; the letter need not be mapped.
bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

bool SameDrive(std::string_view a, std::string_view b) {
  return ToUpperAscii(a[0]) == ToUpperAscii(b[0]);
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
  EnsureTrailingSeparator(*full);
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
    given = WithBackslashes(path);
  }

  // The drive prefix ("C:") and the part below the drive's root.
  std::string prefix;
  std::string below;
  if (HasDrivePrefix(given)) {
    if (FindSeparator(given, 2) == 2) {
      prefix = given.substr(0, 2);
      below = given.substr(3);
    } else {
      // Drive-relative: against the current directory when it is on that drive, else the root.
      const std::string current = CurrentDirectory();
      prefix = given.substr(0, 2);
      if (SameDrive(current, given)) {
        below = current.substr(3) + given.substr(2);
      } else {
        below = given.substr(2);
      }
    }
  } else if (FindSeparator(given) == 0) {
    if (IsNetworkPath(given)) return std::nullopt;
    const std::string current = CurrentDirectory();
    prefix = current.substr(0, 2);
    below = given.substr(1);
  } else {
    const std::string current = CurrentDirectory();
    prefix = current.substr(0, 2);
    below = current.substr(3) + given;
  }

  std::vector<std::string_view> kept;
  for (std::string_view part : PathComponents(below)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }

  std::string result = prefix + kSeparator;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += kSeparator;
    result += kept[i];
  }
  if (!kept.empty() && EndsWithSeparator(given)) result += kSeparator;
  if (result.size() >= kMaxPath) return std::nullopt;
  return result;
}

}  // namespace zel::platform
