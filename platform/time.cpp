#include <chrono>
#include <thread>

#include "platform/host.h"

namespace zel::platform {

std::uint32_t TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Keeps only the low 32 bits, so the count wraps after about 49.7 days like the original's.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SleepMilliseconds(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace zel::platform
