// Every subcommand of zelresize-cli.
#pragma once

#include "cli/command.h"

namespace zel::cli {

// Each adds its subcommand to `app` and returns what runs it.
RunCommand AddInfoCommand(CLI::App& app);
RunCommand AddTitleCommand(CLI::App& app);
RunCommand AddConvertCommand(CLI::App& app);
RunCommand AddPictureCommand(CLI::App& app);
RunCommand AddResizeCommand(CLI::App& app);
RunCommand AddNewCommand(CLI::App& app);
RunCommand AddAddCommand(CLI::App& app);
RunCommand AddRemoveCommand(CLI::App& app);
RunCommand AddMoveCommand(CLI::App& app);
RunCommand AddSetCommand(CLI::App& app);
RunCommand AddDriveCommand(CLI::App& app);

}  // namespace zel::cli
