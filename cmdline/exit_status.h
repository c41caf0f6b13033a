// The exit statuses of both programs: 0 success, 1 failure (with one clear message on stderr),
// 2 usage error, 130 a job stopped by Ctrl-C, SIGTERM or SIGHUP (as shell tools end on Ctrl-C).
#pragma once

namespace zel::cmdline {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStopped = 130;

}  // namespace zel::cmdline
