// Known folders: Common Files, the desktop and the program's own folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/host.h"
#include "platform/internal.h"

#ifndef ZEL_INSTALL_LIBDIR
#define ZEL_INSTALL_LIBDIR "/usr/local/lib"
#endif
#ifndef ZEL_LIBDIR_FROM_BINDIR
#define ZEL_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace zel::platform {
namespace {

std::optional<std::string> FolderOfHost(const std::string& hostDirectory) {
  auto program = ProgramPathOf(hostDirectory);
  if (!program) return std::nullopt;
  EnsureTrailingSeparator(*program);
  if (program->size() >= kMaxPath) return std::nullopt;
  return program;
}

std::optional<std::string> HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return std::string(home);
}

// A user-dirs.dirs file holds a few lines; what lies past this is not read.
constexpr std::size_t kUserDirsBytes = 64 * 1024;

// The first `limit` bytes of a regular host file; "" when it cannot be opened or read.
std::string ReadHostText(const std::string& hostPath, std::size_t limit) {
  const int fd = detail::OpenRegularFile(hostPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t n = read(fd, text.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(done);
  return text;
}

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path.
std::optional<std::string> XdgDesktop(const std::string& home) {
  const std::optional<std::string> configHome = detail::ConfigHostFolder();
  if (!configHome) return std::nullopt;
  std::istringstream in(ReadHostText(*configHome + "/user-dirs.dirs", kUserDirsBytes));
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CommonFilesFolder() {
  // A relative folder is taken from the working directory.
  const char* common = std::getenv("ZELRESIZE_COMMON_FILES");
  if (common != nullptr && common[0] != '\0') return FolderOfHost(common);
  // The library folder as installed beside the program's folder, wherever the tree now lies;
  // the folder it was configured for only when the program cannot find itself.
  if (const auto program = detail::ProgramHostFolder()) {
    return FolderOfHost(detail::JoinHost(*program, ZEL_LIBDIR_FROM_BINDIR));
  }
  return FolderOfHost(ZEL_INSTALL_LIBDIR);
}

std::optional<std::string> DesktopFolder() {
  auto home = HomeDirectory();
  if (!home) return std::nullopt;
  if (auto desktop = XdgDesktop(*home)) return FolderOfHost(*desktop);
  return FolderOfHost(*home + "/Desktop");
}

std::optional<std::string> ProgramFolder() {
  const auto folder = detail::ProgramHostFolder();
  if (!folder) return std::nullopt;
  return FolderOfHost(*folder);
}

namespace detail {

std::optional<std::string> ConfigHostFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directories say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const auto home = HomeDirectory();
  if (!home) return std::nullopt;
  return *home + "/.config";
}

std::optional<std::string> ProgramHostFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::nullopt;
  std::string exe(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace detail

}  // namespace zel::platform
