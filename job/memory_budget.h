// The memory the pictures of a job made at once may hold together. Each picture is admitted by
// what it is expected to cost, estimated from its header before it is decoded, so that however
// many pictures are made at once they never hold more than the budget between them; a picture
// that alone costs more than the whole budget is made while no other is.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "job/job_settings.h"

namespace zel {

// Half of the memory the program may use (platform::UsableMemory), so that the rest of the
// machine keeps the other half; 2 GiB when the system does not say.
std::uint64_t DefaultMemoryBudget();

// The budget a job runs with: the settings' own, else the default.
std::uint64_t MemoryBudgetOf(const JobSettings& settings);

// What making the picture at `path` through ProducePicture is expected to hold at its peak, in
// bytes, from its header: the decoded picture and the codec's memory, its 24-bit and turned
// copies where its road makes them, and the output picture. A picture whose header cannot be read
// fails before it costs much: it counts for a few megabytes.
std::uint64_t EstimatePictureMemory(const JobSettings& settings, std::string_view path,
                                    int transformCode);

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t bytes) : bytes_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Waits until the picture of turn `turn` may start holding `cost` bytes: every earlier turn has
  // started, and `cost` fits beside what the pictures in flight hold, or none is in flight. Turns
  // are 0, 1, 2, ..., each asked for once, from any thread. False, with nothing admitted, once
  // `ending` answers true (it is asked every few milliseconds while waiting): the job ends, and
  // the later turns must end the same way.
  [[nodiscard]] bool Admit(std::uint32_t turn, std::uint64_t cost,
                           const std::function<bool()>& ending);

  // The picture admitted with `cost` is done with its memory.
  void Release(std::uint64_t cost);

 private:
  const std::uint64_t bytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint32_t nextTurn_ = 0;    // the turn admitted next
  std::uint64_t inFlight_ = 0;    // what the admitted pictures hold
  std::uint32_t pictures_ = 0;    // pictures admitted and not yet done
};

}  // namespace zel
