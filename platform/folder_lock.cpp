// Advisory folder locks: flock on the folder itself, so that no lock file is left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host.h"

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

}  // namespace zel::platform
