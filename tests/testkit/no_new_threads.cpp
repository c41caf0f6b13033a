#include "tests/testkit/no_new_threads.h"

#include <pthread.h>

namespace zel::testkit {
namespace {

// Sets the stack size of threads started without attributes (as std::thread starts them); the
// size it replaced, or 0 when it could not.
std::size_t SetDefaultStackSize(std::size_t bytes) {
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) != 0) return 0;
  std::size_t old = 0;
  const bool set = pthread_attr_getstacksize(&defaults, &old) == 0 &&
                   pthread_attr_setstacksize(&defaults, bytes) == 0 &&
                   pthread_setattr_default_np(&defaults) == 0;
  pthread_attr_destroy(&defaults);
  return set ? old : 0;
}

}  // namespace

// 2^50 bytes is past the 47 bits of address space a process has.
NoNewThreads::NoNewThreads() : oldStackSize_(SetDefaultStackSize(std::size_t{1} << 50)) {}

NoNewThreads::~NoNewThreads() {
  if (Holds()) SetDefaultStackSize(oldStackSize_);
}

}  // namespace zel::testkit
