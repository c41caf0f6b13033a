#include "platform/drive_settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

// Far more than 26 mappings and their comments; a larger file is no drive table.
constexpr std::size_t kLargestSettingsFile = 256 * 1024;

constexpr const char* kFirstLines =
    "# Drive letters of ZelResize: one LETTER=FOLDER per line, as C=/mnt/win/c.\n";

// A file descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool IsUsableFolder(std::string_view hostDirectory) {
  return !hostDirectory.empty() && hostDirectory.front() == '/' &&
         hostDirectory.find_first_of(std::string_view("\0\n\r", 3)) == std::string_view::npos;
}

// The mapping a line of the file holds; nullopt for any other line.
std::optional<DriveMapping> MappingOf(std::string_view line) {
  if (line.size() < 3 || line[1] != '=' || !IsAsciiLetter(line[0])) return std::nullopt;
  const std::string_view folder = line.substr(2);
  if (!IsUsableFolder(folder)) return std::nullopt;
  return DriveMapping{ToUpperAscii(line[0]), detail::NormalizeDriveRoot(folder)};
}

bool IsNoMappingByIntent(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start == std::string_view::npos || line[start] == '#';
}

// The file's lines without their line ends; nullopt with `error` when it cannot be read. A
// missing file has no lines.
std::optional<std::vector<std::string>> ReadLines(const std::string& hostPath, int& error) {
  const int fd = detail::OpenRegularFile(hostPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    struct stat info {};
    if (lstat(hostPath.c_str(), &info) != 0 && errno == ENOENT) return std::vector<std::string>{};
    error = errno != 0 ? errno : EINVAL;
    return std::nullopt;
  }
  const Descriptor file(fd);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kLargestSettingsFile) {
      error = EFBIG;
      return std::nullopt;
    }
  }
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Creates the folder and its missing parents, as private as the XDG base directories ask.
bool MakeFolders(const std::string& hostFolder) {
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = hostFolder.find('/', slash + 1);
    const std::string part = hostFolder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// `text` as the new contents of the file `hostPath` in `hostFolder`: written under a temporary
// name, put on the disk, then renamed over the file.
bool ReplaceFile(const std::string& hostFolder, const std::string& hostPath,
                 const std::string& text) {
  const std::string temporary = hostFolder + "/" + detail::NextTemporaryName();
  {
    const Descriptor out(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0) return false;
    if (!WriteAll(out.get(), text) || fsync(out.get()) != 0) {
      const int error = errno;
      unlink(temporary.c_str());
      errno = error;
      return false;
    }
  }
  if (rename(temporary.c_str(), hostPath.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  const Descriptor folder(open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
  return true;
}

// Changes the file's lines under a lock on its folder, so that two programs changing the file
// at once each keep the other's change. `edit` answers the result of the change; only kDone
// writes the file.
// A change that only removes (`removes`) makes no folder: without one there is nothing to remove.
template <typename Edit>
DriveSettingsChange ChangeSettings(bool removes, Edit edit) {
  const std::optional<std::string> hostPath = DriveSettingsFile();
  if (!hostPath) return {DriveSettingsResult::kNoSettingsFile, 0};
  const std::string hostFolder = hostPath->substr(0, hostPath->rfind('/'));
  if (!removes && !MakeFolders(hostFolder)) return {DriveSettingsResult::kFailed, errno};
  const Descriptor folder(open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 && removes && errno == ENOENT) {
    return {DriveSettingsResult::kNotRemembered, 0};
  }
  if (folder.get() < 0) return {DriveSettingsResult::kFailed, errno};
  while (flock(folder.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return {DriveSettingsResult::kFailed, errno};
  }
  int error = 0;
  std::optional<std::vector<std::string>> lines = ReadLines(*hostPath, error);
  if (!lines) return {DriveSettingsResult::kFailed, error};
  const bool isNew = lines->empty();
  const DriveSettingsResult result = edit(*lines);
  if (result != DriveSettingsResult::kDone) return {result, 0};
  std::string text = isNew ? kFirstLines : "";
  for (const std::string& line : *lines) text += line + "\n";
  if (!ReplaceFile(hostFolder, *hostPath, text)) return {DriveSettingsResult::kFailed, errno};
  return {DriveSettingsResult::kDone, 0};
}

bool IsLineOf(const std::string& line, char letter) {
  const std::optional<DriveMapping> mapping = MappingOf(line);
  return mapping && mapping->letter == letter;
}

}  // namespace

std::optional<std::string> DriveSettingsFile() {
  const std::optional<std::string> config = detail::ConfigHostFolder();
  if (!config) return std::nullopt;
  return *config + "/zelresize/drives";
}

std::optional<RememberedDrives> ReadRememberedDrives(int* error) {
  RememberedDrives remembered;
  const std::optional<std::string> hostPath = DriveSettingsFile();
  if (!hostPath) return remembered;
  int why = 0;
  const std::optional<std::vector<std::string>> lines = ReadLines(*hostPath, why);
  if (!lines) {
    if (error) *error = why;
    return std::nullopt;
  }
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    if (auto mapping = MappingOf(line)) {
      remembered.mappings.push_back(std::move(*mapping));
    } else if (!IsNoMappingByIntent(line)) {
      remembered.badLines.push_back(static_cast<int>(i + 1));
    }
  }
  return remembered;
}

std::optional<RememberedDrives> MapRememberedDrives(int* error) {
  std::optional<RememberedDrives> remembered = ReadRememberedDrives(error);
  if (!remembered) return remembered;
  for (const DriveMapping& mapping : remembered->mappings) {
    // Every mapping read was checked as MapDrive checks it.
    static_cast<void>(MapDrive(mapping.letter, mapping.hostDirectory));
  }
  return remembered;
}

DriveSettingsChange RememberDrive(char letter, std::string_view hostDirectory) {
  if (!IsAsciiLetter(letter) || !IsUsableFolder(hostDirectory)) {
    return {DriveSettingsResult::kBadMapping, 0};
  }
  const char upper = ToUpperAscii(letter);
  const std::string line = std::string(1, upper) + "=" + detail::NormalizeDriveRoot(hostDirectory);
  return ChangeSettings(false, [&](std::vector<std::string>& lines) {
    bool placed = false;
    std::vector<std::string> kept;
    for (std::string& old : lines) {
      if (!IsLineOf(old, upper)) {
        kept.push_back(std::move(old));
      } else if (!placed) {
        kept.push_back(line);  // where the letter was, so that a hand-kept order stays
        placed = true;
      }
    }
    if (!placed) kept.push_back(line);
    lines = std::move(kept);
    return DriveSettingsResult::kDone;
  });
}

DriveSettingsChange ForgetDrive(char letter) {
  if (!IsAsciiLetter(letter)) return {DriveSettingsResult::kBadMapping, 0};
  const char upper = ToUpperAscii(letter);
  return ChangeSettings(true, [&](std::vector<std::string>& lines) {
    const std::size_t before = lines.size();
    std::erase_if(lines, [&](const std::string& line) { return IsLineOf(line, upper); });
    return lines.size() == before ? DriveSettingsResult::kNotRemembered
                                  : DriveSettingsResult::kDone;
  });
}

}  // namespace zel::platform
