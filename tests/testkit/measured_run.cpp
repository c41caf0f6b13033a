/*
 * Forks, has /bin/sh run the command in the child, waits for it with wait4 and keeps its exit code
 * and peak resident size; if fork or wait fails, status stays -1 and peakKiB 0.
 */
#include "tests/testkit/measured_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace zel::testkit {

MeasuredRun RunMeasured(const std::string& shellCommand) {
  MeasuredRun run;
  const std::string command = "exec " + shellCommand;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  pid_t waited;
  do {
    waited = wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.peakKiB = static_cast<std::uint64_t>(usage.ru_maxrss);
  return run;
}

}  // namespace zel::testkit
