// Runs a command as a process of its own and measures what it cost, so that tests can show that
// a hostile input is refused with little memory.
#pragma once

#include <cstdint>
#include <string>

namespace zel::testkit {

struct MeasuredRun {
  int status = -1;            // the exit status; -1 when the process did not exit normally
  std::uint64_t peakKiB = 0;  // its peak resident memory
};

// Runs `shellCommand` through /bin/sh, the shell replacing itself by the command, so that the
// measure is the command's own.
MeasuredRun RunMeasured(const std::string& shellCommand);

}  // namespace zel::testkit
