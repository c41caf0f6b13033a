// Advisory locks: flock on the folder or file itself, and for a file's name an address in the
// abstract socket namespace, so that no lock file is left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/file_lock.h"
#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {

FolderLock FolderLock::Take(std::string_view folder) {
  FolderLock lock;
  auto host = HostPathOf(folder);
  if (!host) return lock;
  const int fd = open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lock;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    lock.handle_ = fd;
    lock.state_ = State::kHeld;
    return lock;
  }
  if (errno == EWOULDBLOCK) lock.state_ = State::kBusy;
  close(fd);
  return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      state_(std::exchange(other.state_, State::kUnavailable)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, -1);
    state_ = std::exchange(other.state_, State::kUnavailable);
  }
  return *this;
}

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  // Closing the only descriptor of the lock lets go of it.
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
  state_ = State::kUnavailable;
}

namespace {

// Waiting holders look again this often: the edits they wait for take a few milliseconds.
constexpr std::uint32_t kRetryMilliseconds = 15;

enum class Attempt { kHeld, kBusy, kReplaced, kNoFile, kUnavailable };

// One try at the lock of the file `hostPath` holds now. Held only when, once locked, the name still
// holds that file: a holder that replaced it has left the old one behind, locked or not.
Attempt TryFileLock(const std::string& hostPath, int& fd) {
  fd = detail::OpenRegularFile(hostPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Attempt::kNoFile : Attempt::kUnavailable;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  Attempt attempt = Attempt::kHeld;
  if (result != 0) {
    attempt = errno == EWOULDBLOCK ? Attempt::kBusy : Attempt::kUnavailable;
  } else {
    struct stat locked;
    struct stat named;
    if (fstat(fd, &locked) != 0) {
      attempt = Attempt::kUnavailable;
    } else if (stat(hostPath.c_str(), &named) != 0) {
      attempt = errno == ENOENT ? Attempt::kNoFile : Attempt::kUnavailable;
    } else if (locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
      attempt = Attempt::kReplaced;
    }
  }
  if (attempt != Attempt::kHeld) {
    close(fd);
    fd = -1;
  }
  return attempt;
}

// One try at the lock of the name `hostPath` gives, whether a file has it or not: an address in
// the abstract socket namespace made of the folder's identity and the name, bound by one holder
// at a time and let go by the system when the holder ends. Letter case is not told apart in the
// name, as this program's lookups do not tell it apart. kNoFile when the folder does not exist.
Attempt TryNameLock(const std::string& hostPath, int& fd) {
  fd = -1;
  const std::size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : hostPath.substr(0, slash);
  struct stat folderStat;
  if (stat(folder.c_str(), &folderStat) != 0) return Attempt::kNoFile;
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a of the name's letters
  for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < hostPath.size(); ++i) {
    char c = hostPath[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const int length = std::snprintf(
      address.sun_path + 1, sizeof address.sun_path - 1, "zelresize-name/%llx/%llx/%016llx",
      static_cast<unsigned long long>(folderStat.st_dev),
      static_cast<unsigned long long>(folderStat.st_ino), static_cast<unsigned long long>(hash));
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Attempt::kUnavailable;
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) return Attempt::kHeld;
  const int error = errno;
  close(fd);
  fd = -1;
  return error == EADDRINUSE ? Attempt::kBusy : Attempt::kUnavailable;
}

}  // namespace

FileLock FileLock::Take(std::string_view programPath, std::uint32_t waitMilliseconds) {
  FileLock lock;
  const auto host = HostPathOf(programPath);
  if (!host) {
    lock.state_ = State::kNoFile;
    return lock;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  // The name first, then the file: every holder takes them in this order.
  bool nameSettled = false;  // held, or not to be had (no folder, no sockets)
  for (;;) {
    if (!nameSettled) {
      int fd = -1;
      const Attempt name = TryNameLock(*host, fd);
      if (name == Attempt::kHeld) lock.nameHandle_ = fd;
      nameSettled = name != Attempt::kBusy;
    }
    if (nameSettled) {
      int fd = -1;
      switch (TryFileLock(*host, fd)) {
        case Attempt::kHeld:
          lock.handle_ = fd;
          lock.state_ = State::kHeld;
          return lock;
        case Attempt::kReplaced:
          continue;  // the new file is free or busy; look at once
        case Attempt::kNoFile:
          lock.state_ = State::kNoFile;
          return lock;
        case Attempt::kUnavailable:
          lock.state_ = State::kUnavailable;
          return lock;
        case Attempt::kBusy:
          break;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.Release();
      lock.state_ = State::kBusy;
      return lock;
    }
    SleepMilliseconds(kRetryMilliseconds);
  }
}

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      nameHandle_(std::exchange(other.nameHandle_, -1)),
      state_(std::exchange(other.state_, State::kUnavailable)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, -1);
    nameHandle_ = std::exchange(other.nameHandle_, -1);
    state_ = std::exchange(other.state_, State::kUnavailable);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  if (nameHandle_ >= 0) close(static_cast<int>(nameHandle_));
  handle_ = -1;
  nameHandle_ = -1;
  state_ = State::kUnavailable;
}

}  // namespace zel::platform
