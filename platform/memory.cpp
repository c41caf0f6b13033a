#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zel::platform {
namespace {

// The limit a control group file states in bytes; nullopt for "max", a missing file or anything
// else.
std::optional<std::uint64_t> GroupLimit(const char* path) {
  std::ifstream file(path);
  std::string text;
  if (!(file >> text) || text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

}  // namespace

std::uint64_t UsableMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageBytes = sysconf(_SC_PAGESIZE);
  std::uint64_t bytes =
      pages > 0 && pageBytes > 0 ? std::uint64_t(pages) * std::uint64_t(pageBytes) : 0;
  // The group the process sees as its root: a container's own. Version 2, then version 1, which
  // states "no limit" as a number larger than any machine.
  for (const char* path :
       {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    if (const std::optional<std::uint64_t> limit = GroupLimit(path); limit && *limit > 0) {
      bytes = bytes == 0 ? *limit : std::min(bytes, *limit);
    }
  }
  return bytes;
}

void KeepFreedBlocksForReuse() {
#if defined(__GLIBC__)
  // Blocks up to the largest the allocator takes from its heap (32 MB) come from there, and up to
  // 256 MB of freed heap stays with the process: a picture's blocks are those of the one before.
  constexpr int kHeapBlocks = 32 << 20;
  constexpr int kKept = 256 << 20;
  static_cast<void>(mallopt(M_MMAP_THRESHOLD, kHeapBlocks));
  static_cast<void>(mallopt(M_TRIM_THRESHOLD, kKept));
  // One heap for every thread: a heap of each thread's own would keep up to kKept for each.
  static_cast<void>(mallopt(M_ARENA_MAX, 1));
#endif
}

void GiveBackFreedBlocks() {
#if defined(__GLIBC__)
  static_cast<void>(malloc_trim(0));
#endif
}

void AdviseHugePages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  // Only whole huge pages inside the block can be had; the system may decline, which costs
  // nothing but the faults it would have saved.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > begin) {
    static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
  }
#else
  static_cast<void>(block);
  static_cast<void>(bytes);
#endif
}

}  // namespace zel::platform
