// How a subcommand of zelresize-cli is put together: it adds itself to the application and
// returns the function that runs it once the whole command line (with the global options, which
// may stand after the subcommand) has been parsed and the drives are mapped.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace zel::cli {

// Exit statuses: 0 success, 1 failure (with one clear message on stderr), 2 usage error, 130 a
// job stopped by Ctrl-C, SIGTERM or SIGHUP (as shell tools end on Ctrl-C).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStopped = 130;

using RunCommand = std::function<int()>;

}  // namespace zel::cli
