#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zel::platform {

void KeepFreedBlocksForReuse() {
#if defined(__GLIBC__)
  // Blocks up to the largest the allocator takes from its heap (32 MB) come from there, and up to
  // 256 MB of freed heap stays with the process: a picture's blocks are those of the one before.
  constexpr int kHeapBlocks = 32 << 20;
  constexpr int kKept = 256 << 20;
  static_cast<void>(mallopt(M_MMAP_THRESHOLD, kHeapBlocks));
  static_cast<void>(mallopt(M_TRIM_THRESHOLD, kKept));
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
