// What the command lines of both programs, zelresize and zelresize-cli, have in common: --help,
// --version, the drives remembered in the settings file, then those of ZELRESIZE_DRIVES, then
// --drive X=DIR (repeatable), exit status 2 for a usage error, and the refusal of arguments that
// the program's CP932 text cannot hold. Read before anything else, so it needs no display. Its
// messages are in the language zelresize-cli chose (InitMessages); the desktop program, which
// chooses none, says them in English.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cmdline {

// Why a name with `character` cannot be program text: "'é' has no form in the album's character
// set (CP932)".
std::string WithoutCp932Form(std::string_view character);

class ProgramOptions {
 public:
  // Adds --version and --drive to `app`, and gives it (and the subcommands added after) help in
  // the program's own words.
  explicit ProgramOptions(CLI::App& app);

  // Parses the command line, then maps the drives. nullopt when the program goes on; otherwise
  // the status to exit with: 0 after --help or --version, 2 for a usage error, a malformed
  // --drive or an argument with a character that has no CP932 form, told on stderr in one line
  // that begins with the program's name and names what was wrong (the option, the unknown command
  // or option, the argument and its character).
  std::optional<int> Parse(int argc, char** argv);

  // Leaves the values of `option` to the program, which tells itself what it cannot use of them
  // (the desktop program, in a message box over its window).
  void KeepAnyText(CLI::Option* option) { anyText_.push_back(option); }

 private:
  CLI::App& app_;
  // Options whose values need not be program text: the folders of --drive are host paths.
  std::vector<const CLI::Option*> anyText_;
  std::vector<std::string> drives_;
};

}  // namespace zel::cmdline
