// The explanations at the foot of the help: what the transform codes do, how Windows paths reach
// this machine's files, and what the exit status says.
#pragma once

#include <string>

namespace zel::cli {

std::string TransformCodesHelp();
std::string DrivesHelp();
std::string ExitStatusHelp();

}  // namespace zel::cli
