// Files and folders: open/read/write/seek, attributes and entry records, create, rename, delete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/entry_kind.h"
#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

std::uint32_t AttributesOf(const struct stat& st) {
  std::uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

FileTimes TimesOf(const struct stat& st) {
  FileTimes times;
  times.lastAccess = detail::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  times.lastWrite = detail::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  times.creation = detail::FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  return times;
}

// Replaces the change time by the birth time where the file system keeps one.
void TakeBirthTime(int dirFd, const char* path, int flags, FileTimes& times) {
  struct statx sx;
  if (statx(dirFd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0) {
    times.creation = detail::FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  }
}

// The host path of `programPath` when the entry exists, with its stat record.
std::optional<std::string> ExistingHostPath(std::string_view programPath, struct stat& st) {
  auto host = HostPathOf(programPath);
  if (!host || stat(host->c_str(), &st) != 0) return std::nullopt;
  return host;
}

std::string_view HostBaseName(std::string_view hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

bool IsDriveRoot(std::string_view fullPath) { return fullPath.size() <= 3; }

}  // namespace

// ---- File ---------------------------------------------------------------------------------------

std::string SystemErrorText(int error) {
  if (error == 0) return {};
  char buffer[256] = {};
  // The GNU form answers a pointer to the text, which need not be the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

File File::Failed(int error) {
  File file;
  file.error_ = error;
  return file;
}

int File::Fail() {
  error_ = errno;
  return 0;
}

File File::Open(std::string_view programPath, OpenMode mode) {
  auto host = HostPathOf(programPath);
  if (!host) return Failed(ENOENT);
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::Create:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  const int fd = detail::OpenRegularFile(*host, flags);
  return fd < 0 ? Failed(errno) : File(fd);
}

File::File(File&& other) noexcept : handle_(other.handle_), error_(other.error_) {
  other.handle_ = -1;
}

// A file dropped without Close is one only read, or one whose writer has given up on it: what
// closing it says then changes nothing.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    static_cast<void>(Close());
    handle_ = other.handle_;
    error_ = other.error_;
    other.handle_ = -1;
  }
  return *this;
}

File::~File() { static_cast<void>(Close()); }

std::int64_t File::Read(void* buffer, std::size_t size) {
  if (!IsOpen()) return -1;
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(static_cast<int>(handle_), out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

int File::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return 0;
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(static_cast<int>(handle_), in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    done += static_cast<std::size_t>(n);
  }
  return 1;
}

std::int64_t File::Seek(std::int64_t offset, SeekFrom from) {
  if (!IsOpen()) return -1;
  const int whence = from == SeekFrom::Begin     ? SEEK_SET
                     : from == SeekFrom::Current ? SEEK_CUR
                                                 : SEEK_END;
  const off_t position = lseek(static_cast<int>(handle_), static_cast<off_t>(offset), whence);
  if (position < 0) {
    Fail();
    return -1;
  }
  return static_cast<std::int64_t>(position);
}

std::optional<std::uint64_t> File::Size() const {
  struct stat st;
  if (!IsOpen() || fstat(static_cast<int>(handle_), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileTimes> File::Times() const {
  struct stat st;
  if (!IsOpen() || fstat(static_cast<int>(handle_), &st) != 0) return std::nullopt;
  FileTimes times = TimesOf(st);
  TakeBirthTime(static_cast<int>(handle_), "", AT_EMPTY_PATH, times);
  return times;
}

int File::Sync() {
  if (!IsOpen()) return 0;
  int result;
  do {
    result = fsync(static_cast<int>(handle_));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 1 : Fail();
}

int File::Close() {
  if (!IsOpen()) return 0;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  // After EINTR the descriptor is gone on Linux; retrying could close someone else's.
  return close(fd) == 0 || errno == EINTR ? 1 : Fail();
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view programPath,
                                                       std::uint64_t maxBytes) {
  File file = File::Open(programPath, OpenMode::Read);
  if (!file.IsOpen()) return std::nullopt;
  const auto size = file.Size();
  if (!size || *size > maxBytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  const std::int64_t got = file.Read(bytes.data(), bytes.size());
  if (got < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(got));
  // A file that grew while it was read must still respect the limit.
  std::uint8_t extra[4096];
  for (;;) {
    const std::int64_t more = file.Read(extra, sizeof extra);
    if (more < 0) return std::nullopt;
    if (more == 0) break;
    if (bytes.size() + static_cast<std::uint64_t>(more) > maxBytes) return std::nullopt;
    bytes.insert(bytes.end(), extra, extra + more);
  }
  return bytes;
}

// ---- Entries ------------------------------------------------------------------------------------

std::uint32_t GetAttributes(std::string_view programPath) {
  struct stat st;
  if (!ExistingHostPath(programPath, st)) return kInvalidAttributes;
  return AttributesOf(st);
}

EntryKind TargetKindOf(std::string_view programPath) {
  struct stat st;
  if (!ExistingHostPath(programPath, st)) return EntryKind::kNothing;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISFIFO(st.st_mode)) return EntryKind::kPipe;
  if (S_ISSOCK(st.st_mode)) return EntryKind::kSocket;
  return EntryKind::kDevice;
}

std::optional<EntryInfo> GetEntryInfo(std::string_view programPath) {
  auto full = FullPath(programPath);
  if (!full) return std::nullopt;
  auto host = detail::HostPathOfFull(*full);
  if (!host) return std::nullopt;
  std::string name;
  if (!IsDriveRoot(*full)) {
    auto stored = Utf8ToCp932(HostBaseName(*host));
    if (!stored) return std::nullopt;
    name = std::move(*stored);
  }
  return detail::StatEntry(*host, std::move(name));
}

std::optional<std::string> StoredName(std::string_view programPath) {
  auto full = FullPath(programPath);
  if (!full || IsDriveRoot(*full)) return std::nullopt;
  auto host = detail::HostPathOfFull(*full);
  struct stat st;
  if (!host || lstat(host->c_str(), &st) != 0) return std::nullopt;
  return Utf8ToCp932(HostBaseName(*host));
}

std::optional<FileIdentity> IdentityOf(std::string_view programPath) {
  struct stat st;
  if (!ExistingHostPath(programPath, st)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

EntryKind EntryKindOf(std::string_view programPath) {
  const auto host = HostPathOf(programPath);
  struct stat st;
  if (!host || lstat(host->c_str(), &st) != 0) return EntryKind::kNothing;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISLNK(st.st_mode)) return EntryKind::kLink;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISFIFO(st.st_mode)) return EntryKind::kPipe;
  if (S_ISSOCK(st.st_mode)) return EntryKind::kSocket;
  return EntryKind::kDevice;
}

int CreateFolder(std::string_view programPath) {
  auto host = HostPathOf(programPath);
  if (!host) return 0;
  return mkdir(host->c_str(), 0777) == 0 ? 1 : 0;
}

int RemoveFolder(std::string_view programPath) {
  auto host = HostPathOf(programPath);
  if (!host) return 0;
  return rmdir(host->c_str()) == 0 ? 1 : 0;
}

int RenameEntry(std::string_view from, std::string_view to) {
  struct stat fromStat;
  auto fromHost = ExistingHostPath(from, fromStat);
  if (!fromHost) return 0;
  auto toFull = FullPath(to);
  if (!toFull || IsDriveRoot(*toFull)) return 0;
  auto toHost = detail::HostPathOfFull(*toFull);
  if (!toHost) return 0;
  struct stat toStat;
  if (lstat(toHost->c_str(), &toStat) == 0) {
    // Only the same entry may stand there: a change of letter case, kept as spelled.
    if (toStat.st_dev != fromStat.st_dev || toStat.st_ino != fromStat.st_ino) return 0;
    const std::size_t cut = FindLastSeparator(*toFull);
    auto spelled = detail::HostSpellingOf(std::string_view(*toFull).substr(cut + 1));
    if (!spelled) return 0;
    const std::size_t slash = toHost->rfind('/');
    *toHost = detail::JoinHost(toHost->substr(0, slash == 0 ? 1 : slash), *spelled);
  }
  // The check above and the rename are two steps; renameat2 with RENAME_NOREPLACE would close
  // the gap but is not offered by every file system, so a plain rename follows.
  return rename(fromHost->c_str(), toHost->c_str()) == 0 ? 1 : 0;
}

int DeleteFile(std::string_view programPath) {
  auto host = HostPathOf(programPath);
  if (!host) return 0;
  struct stat st;
  if (lstat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return unlink(host->c_str()) == 0 ? 1 : 0;
}

namespace detail {

int OpenRegularFile(const std::string& hostPath, int flags) {
  // O_NONBLOCK keeps the open itself from waiting: a pipe would wait there for a writer or a
  // reader that never comes, where no stop request can reach it.
  int fd;
  do {
    fd = open(hostPath.c_str(), flags | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // A folder is not a file, as on Windows; nor are a pipe, a socket or a device such as
  // /dev/zero, which would never end.
  struct stat st;
  const int status = fcntl(fd, F_GETFL);
  int error = 0;  // what the caller reports: a call's own reason, or what stands there instead
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t since1601 = seconds + kSecondsFrom1601To1970;
  if (since1601 < 0) return 0;
  return static_cast<std::uint64_t>(since1601) * 10000000u +
         static_cast<std::uint64_t>(nanoseconds / 100);
}

std::optional<EntryInfo> StatEntry(const std::string& hostPath, std::string name) {
  struct stat st;
  // A dangling link is still an entry of its folder.
  if (stat(hostPath.c_str(), &st) != 0 && lstat(hostPath.c_str(), &st) != 0) return std::nullopt;
  EntryInfo info;
  info.name = std::move(name);
  info.attributes = AttributesOf(st);
  info.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  info.times = TimesOf(st);
  TakeBirthTime(AT_FDCWD, hostPath.c_str(), 0, info.times);
  return info;
}

}  // namespace detail
}  // namespace zel::platform
