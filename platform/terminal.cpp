/*
 * Reports whether a standard stream is a terminal and how wide it is, and ignores SIGPIPE so that
 * a write to a closed pipe fails with an error instead of ending the process.
 */
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/host.h"

namespace zel::platform {
namespace {

int DescriptorOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return STDIN_FILENO;
    case StandardStream::Output:
      return STDOUT_FILENO;
    case StandardStream::Error:
      return STDERR_FILENO;
  }
  return -1;
}

}  // namespace

bool IsTerminal(StandardStream stream) { return isatty(DescriptorOf(stream)) == 1; }

std::optional<int> TerminalColumns(StandardStream stream) {
  winsize size{};
  // A column count of zero is treated as unknown.
  if (ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return static_cast<int>(size.ws_col);
}

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

}  // namespace zel::platform
