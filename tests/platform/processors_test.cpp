// A process pinned to some processors counts those, not the machine's.
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/host.h"

namespace zel::platform {
namespace {

TEST(UsableProcessorsTest, CountsOnlyTheProcessorsThisThreadMayRunOn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    GTEST_SKIP() << "the affinity mask cannot be read";
  }
  // The affinity mask of a running thread holds at least one processor, so this scan stops at the
  // lowest one allowed.
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) GTEST_SKIP() << "cannot pin this thread";
  const unsigned pinned = UsableProcessors();
  // The full mask is restored before the check, so a failing expectation cannot leave this thread
  // pinned.
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace zel::platform
