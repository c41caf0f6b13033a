// zelresize-cli: the command-line front end of ZelResize.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "platform/host.h"

namespace {

// "C=/mnt/c" mappings given with --drive, after those of ZELRESIZE_DRIVES.
bool MapDrives(const std::vector<std::string>& drives) {
  zel::platform::MapDrivesFromEnvironment();
  for (const std::string& mapping : drives) {
    if (!zel::platform::MapDrivesFromText(mapping)) {
      std::cerr << "zelresize-cli: --drive " << mapping
                << ": expected a letter, '=' and an absolute folder\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ZelResize: batch-resizes the pictures of an album", "zelresize-cli"};
  app.set_version_flag("--version", std::string(ZEL_VERSION));
  app.require_subcommand(1);
  app.fallthrough();
  std::vector<std::string> drives;
  app.add_option("--drive", drives, "Map a drive letter to a host folder, as C=/path (repeatable)");

  using zel::cli::RunCommand;
  std::vector<std::pair<CLI::App*, RunCommand>> commands;
  for (auto add : {zel::cli::AddInfoCommand, zel::cli::AddTitleCommand, zel::cli::AddConvertCommand,
                   zel::cli::AddPictureCommand, zel::cli::AddResizeCommand}) {
    const std::size_t before = app.get_subcommands({}).size();
    RunCommand run = add(app);
    commands.emplace_back(app.get_subcommands({}).at(before), std::move(run));
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return zel::cli::kExitUsage;
  }
  if (!MapDrives(drives)) return zel::cli::kExitUsage;
  for (auto& [sub, run] : commands) {
    if (sub->parsed()) return run();
  }
  return zel::cli::kExitUsage;
}
