#include "cli/program_options.h"

#include <iostream>

#include "cli/command.h"
#include "platform/host.h"

namespace zel::cli {

ProgramOptions::ProgramOptions(CLI::App& app) : app_(app) {
  app_.set_version_flag("--version", std::string(ZEL_VERSION));
  // One mapping each time: a vector option would otherwise take the album after it as well.
  app_.add_option("--drive", drives_,
                  "Map a drive letter to a host folder, as C=/path (repeatable)")
      ->allow_extra_args(false);
}

std::optional<int> ProgramOptions::Parse(int argc, char** argv) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app_.exit(e);
  } catch (const CLI::ParseError& e) {
    app_.exit(e);
    return kExitUsage;
  }
  // The well-formed parts are taken all the same; the others are not silently lost.
  if (!platform::MapDrivesFromEnvironment()) {
    std::cerr << app_.get_name()
              << ": ZELRESIZE_DRIVES: a part that is not a letter, '=' and an absolute folder "
                 "is left out\n";
  }
  for (const std::string& mapping : drives_) {
    if (!platform::MapDrivesFromText(mapping)) {
      std::cerr << app_.get_name() << ": --drive " << mapping
                << ": expected a letter, '=' and an absolute folder\n";
      return kExitUsage;
    }
  }
  return std::nullopt;
}

}  // namespace zel::cli
