// Files that replace their target only when complete: a temporary sibling, synced and renamed;
// and finished files staged under such a name until they are given theirs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

constexpr int kNameAttempts = 100;

// Creates a new temporary file in `hostFolder` under a name nobody holds; the descriptor and
// its path, or -1 with errno set.
int CreateTemporaryFile(const std::string& hostFolder, std::string& hostPath) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    hostPath = detail::JoinHost(hostFolder, detail::NextTemporaryName());
    int fd;
    do {
      fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string HostFolderOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::mt19937& NameGenerator() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return generator;
}

// Makes the rename itself survive a power cut; a folder that cannot be synced costs only that.
void SyncFolder(const std::string& hostFolder) {
  const int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

namespace detail {

// Random, so that a name left by a killed process or chosen by another one is not met again and
// again; the exclusive creation, not the randomness, is what makes the name ours.
std::string NextTemporaryName() {
  char name[32];
  std::snprintf(name, sizeof name, "~zel%08x.tmp", static_cast<unsigned>(NameGenerator()()));
  return name;
}

void SeedTemporaryNames(std::uint32_t seed) { NameGenerator().seed(seed); }

}  // namespace detail

ReplacementFile ReplacementFile::Begin(std::string_view target) {
  ReplacementFile result;
  auto host = HostPathOf(target);
  if (!host || host->empty() || host->back() == '/') {
    result.error_ = ENOENT;
    return result;
  }
  // A device or a pipe named as the target is written to as it is: renaming over it would replace
  // the node itself. A pipe nobody reads fails at once instead of waiting for a reader that never
  // comes. A link is never followed: the file replaces it, and stays in the target's folder.
  struct stat st;
  if (lstat(host->c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) &&
      !S_ISLNK(st.st_mode)) {
    const int fd = open(host->c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    const int status = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    if (status >= 0 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0) {
      result.file_ = File(fd);
    } else {
      result.error_ = errno;
      if (fd >= 0) close(fd);
    }
    return result;
  }
  std::string temporary;
  const int fd = CreateTemporaryFile(HostFolderOf(*host), temporary);
  if (fd < 0) {
    result.error_ = errno;
    return result;
  }
  result.file_ = File(fd);
  result.temporaryHost_ = std::move(temporary);
  result.targetHost_ = std::move(*host);
  return result;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : file_(std::move(other.file_)),
      error_(other.error_),
      temporaryHost_(std::exchange(other.temporaryHost_, {})),
      targetHost_(std::move(other.targetHost_)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    file_ = std::move(other.file_);
    error_ = other.error_;
    temporaryHost_ = std::exchange(other.temporaryHost_, {});
    targetHost_ = std::move(other.targetHost_);
  }
  return *this;
}

ReplacementFile::~ReplacementFile() { Abandon(); }

void ReplacementFile::Abandon() {
  // The temporary file goes; what closing it says no longer matters.
  static_cast<void>(file_.Close());
  if (!temporaryHost_.empty()) unlink(temporaryHost_.c_str());
  temporaryHost_.clear();
}

int ReplacementFile::Commit() {
  if (temporaryHost_.empty()) return file_.Close();
  const bool complete = file_.Sync() == 1 && file_.Close() == 1;
  struct stat st;
  if (complete && lstat(targetHost_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error_ = EISDIR;
  } else if (complete && rename(temporaryHost_.c_str(), targetHost_.c_str()) != 0) {
    error_ = errno;
  } else if (complete) {
    temporaryHost_.clear();
    SyncFolder(HostFolderOf(targetHost_));
    return 1;
  }
  Abandon();
  return 0;
}

StagedFile StagedFile::Reserve(std::string_view folder) {
  StagedFile result;
  std::string folderPath(folder);
  EnsureTrailingSeparator(folderPath);
  auto hostFolder = HostPathOf(folderPath);
  if (!hostFolder) {
    result.error_ = ENOENT;
    return result;
  }
  std::string hostPath;
  const int fd = CreateTemporaryFile(*hostFolder, hostPath);
  if (fd < 0) {
    result.error_ = errno;
    return result;
  }
  close(fd);
  result.path_ = folderPath + hostPath.substr(hostPath.rfind('/') + 1);
  result.hostPath_ = std::move(hostPath);
  return result;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      hostPath_(std::exchange(other.hostPath_, {})),
      error_(other.error_) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, {});
    hostPath_ = std::exchange(other.hostPath_, {});
    error_ = other.error_;
  }
  return *this;
}

StagedFile::~StagedFile() { Remove(); }

void StagedFile::Remove() {
  if (!hostPath_.empty()) unlink(hostPath_.c_str());
  hostPath_.clear();
  path_.clear();
}

StagedFile::Placed StagedFile::PutInPlace(std::string_view target) {
  const auto targetHost = HostPathOf(target);
  if (hostPath_.empty() || !targetHost || targetHost->empty() || targetHost->back() == '/') {
    error_ = ENOENT;
    return Placed::kNotCreated;
  }
  // As ReplacementFile does: a link is replaced, never followed.
  struct stat st;
  const bool exists = lstat(targetHost->c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error_ = EISDIR;
    return Placed::kNotWritten;
  }
  if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return CopyInto(target);
  if (rename(hostPath_.c_str(), targetHost->c_str()) != 0) {
    error_ = errno;
    return Placed::kNotWritten;
  }
  hostPath_.clear();
  path_.clear();
  SyncFolder(HostFolderOf(*targetHost));
  return Placed::kDone;
}

StagedFile::Placed StagedFile::CopyInto(std::string_view target) {
  ReplacementFile out = ReplacementFile::Begin(target);
  if (!out.IsOpen()) {
    error_ = out.LastError();
    return Placed::kNotCreated;
  }
  File in = File::Open(path_, OpenMode::Read);
  std::vector<char> buffer(1 << 16);
  std::int64_t got = in.IsOpen() ? 0 : -1;
  while (got >= 0) {
    got = in.Read(buffer.data(), buffer.size());
    if (got <= 0 || out.file().Write(buffer.data(), static_cast<std::size_t>(got)) != 1) break;
  }
  if (got != 0 || out.Commit() != 1) {
    error_ = out.LastError() != 0 ? out.LastError() : in.LastError();
    return Placed::kNotWritten;
  }
  Remove();
  return Placed::kDone;
}

}  // namespace zel::platform
