// zelresize-cli: the command-line front end of ZelResize.
#include <CLI/CLI.hpp>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/help_texts.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "cmdline/program_options.h"
#include "platform/host.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
  // A reader that goes away (zelresize-cli info big.zel | head -1) ends the output, not the
  // program in the middle of its work.
  zel::platform::IgnoreBrokenPipes();
  zel::cli::KeepStandardOutputErrors();
  zel::platform::KeepFreedBlocksForReuse();
  zel::cmdline::InitMessages();
  CLI::App app{"ZelResize: batch-resizes the pictures of an album", "zelresize-cli"};
  app.require_subcommand(1);
  app.fallthrough();
  zel::cmdline::ProgramOptions options(app);

  using zel::cli::RunCommand;
  std::vector<std::pair<CLI::App*, RunCommand>> commands;
  for (auto add : {zel::cli::AddInfoCommand, zel::cli::AddTitleCommand, zel::cli::AddConvertCommand,
                   zel::cli::AddPictureCommand, zel::cli::AddResizeCommand, zel::cli::AddNewCommand,
                   zel::cli::AddAddCommand, zel::cli::AddRemoveCommand, zel::cli::AddMoveCommand,
                   zel::cli::AddSetCommand, zel::cli::AddDriveCommand}) {
    const std::size_t before = app.get_subcommands({}).size();
    RunCommand run = add(app);
    CLI::App* sub = app.get_subcommands({}).at(before);
    sub->group("Commands");
    commands.emplace_back(sub, std::move(run));
  }

  // The folder a drive letter stands for is a folder of this machine, not program text.
  options.KeepAnyText(app.get_subcommand("drive")->get_option("FOLDER"));

  // After the commands, which would take it over otherwise.
  app.footer("\nEach command's options: zelresize-cli COMMAND --help\n\n" + zel::cli::DrivesHelp() +
             "\n" + zel::cli::ExitStatusHelp());

  if (auto status = options.Parse(argc, argv)) return *status;
  for (auto& [sub, run] : commands) {
    if (sub->parsed()) return zel::cli::FinishOutput(run());
  }
  return zel::cli::kExitUsage;
}
