#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include "platform/host.h"

namespace zel::platform {
namespace {

struct CpuSetFree {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

// The number of processors in the calling thread's affinity mask; 0 when the system does not say.
unsigned AffinityCount() {
  // The kernel refuses a mask narrower than its own, whose width it does not tell: widen until it
  // fits. Kernels are built for at most a few thousand processors; the last width is far past that.
  constexpr int kWidestMask = 1 << 20;
  for (int processors = 1024; processors <= kWidestMask; processors *= 2) {
    const std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(processors));
    if (!set) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(bytes, set.get());
    if (sched_getaffinity(0, bytes, set.get()) == 0) {
      return static_cast<unsigned>(CPU_COUNT_S(bytes, set.get()));
    }
    if (errno != EINVAL) return 0;
  }
  return 0;
}

}  // namespace

unsigned UsableProcessors() {
  if (const unsigned count = AffinityCount(); count > 0) return count;
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace zel::platform
