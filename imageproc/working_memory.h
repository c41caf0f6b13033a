// The working memory of the resampler and the turns is asked for through one gate, so that a test
// can make it unobtainable, as when memory runs out, and see that the failure is reported rather
// than a picture written from memory that was never filled.
#pragma once

namespace zel::detail {

// False when a test has closed the gate; the routines then fail as when the system refuses them
// memory.
bool WorkingMemoryAllowed();

// Closes the gate for the lifetime of the object (tests only).
class WorkingMemoryRefusal {
 public:
  WorkingMemoryRefusal();
  ~WorkingMemoryRefusal();
  WorkingMemoryRefusal(const WorkingMemoryRefusal&) = delete;
  WorkingMemoryRefusal& operator=(const WorkingMemoryRefusal&) = delete;
};

}  // namespace zel::detail
