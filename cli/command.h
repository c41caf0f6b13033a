// How a subcommand of zelresize-cli is put together: it adds itself to the application and
// returns the function that runs it once the whole command line (with the global options, which
// may stand after the subcommand) has been parsed and the drives are mapped.
#pragma once

#include <functional>

#include "cmdline/exit_status.h"

namespace CLI {
class App;
}

namespace zel::cli {

using cmdline::kExitFailure;
using cmdline::kExitStopped;
using cmdline::kExitSuccess;
using cmdline::kExitUsage;

using RunCommand = std::function<int()>;

}  // namespace zel::cli
