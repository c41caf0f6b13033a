// zelresize-cli: the command-line front end of ZelResize.
#include <CLI/CLI.hpp>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/i18n.h"
#include "cli/program_options.h"

int main(int argc, char** argv) {
  zel::cli::InitMessages();
  CLI::App app{"ZelResize: batch-resizes the pictures of an album", "zelresize-cli"};
  app.require_subcommand(1);
  app.fallthrough();
  zel::cli::ProgramOptions options(app);

  using zel::cli::RunCommand;
  std::vector<std::pair<CLI::App*, RunCommand>> commands;
  for (auto add : {zel::cli::AddInfoCommand, zel::cli::AddTitleCommand, zel::cli::AddConvertCommand,
                   zel::cli::AddPictureCommand, zel::cli::AddResizeCommand}) {
    const std::size_t before = app.get_subcommands({}).size();
    RunCommand run = add(app);
    commands.emplace_back(app.get_subcommands({}).at(before), std::move(run));
  }

  if (auto status = options.Parse(argc, argv)) return *status;
  for (auto& [sub, run] : commands) {
    if (sub->parsed()) return run();
  }
  return zel::cli::kExitUsage;
}
