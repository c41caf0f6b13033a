// Advisory locks on files that are replaced whole, so that two processes never change one at once.
#pragma once

#include <cstdint>
#include <string_view>

namespace zel::platform {

// An advisory lock on a file that is only ever replaced whole (written under another name and
// renamed over it, as ReplacementFile does), held while the object lives: whoever holds it may
// read the file, change it and put the new one in place without another holder doing the same in
// between. The lock lies on the file the name holds when it is taken; one that finds the name
// given to a new file meanwhile takes the new one, so the lock outlasts each replacement. It lies
// on the name as well, so that two holders never create a file under a free name at once. Nothing
// is left on the disk, and a holder that is killed lets go at once.
class FileLock {
 public:
  enum class State {
    kHeld,         // this object holds the lock
    kBusy,         // another holder kept it for the whole wait
    kNoFile,       // no regular file has that name; the name is held while its folder exists
    kUnavailable,  // the file system offers no locks
  };
  FileLock() = default;
  // Waits up to `waitMilliseconds` for another holder to let go.
  [[nodiscard]] static FileLock Take(std::string_view programPath, std::uint32_t waitMilliseconds);
  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  State state() const { return state_; }

 private:
  void Release();
  std::intptr_t handle_ = -1;
  std::intptr_t nameHandle_ = -1;
  State state_ = State::kUnavailable;
};

}  // namespace zel::platform
