#include "cli/program_options.h"

#include <iostream>
#include <memory>
#include <vector>

#include "cli/command.h"
#include "cli/help_format.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::cli {
namespace {

// The subcommand being parsed when the error came, or the program itself.
const CLI::App& CommandOf(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) return *sub;
  return app;
}

std::string HelpHint(const CLI::App& app) {
  const CLI::App& command = CommandOf(app);
  const std::string name =
      &command == &app ? app.get_name() : app.get_name() + " " + command.get_name();
  return " (see '" + name + " --help')";
}

// What CLI11 found wrong, said in the program's own words.
std::string DescribeParseError(const CLI::App& app, const CLI::ParseError& error) {
  const std::string what = error.what();
  // (CLI11 names some errors after the command that met them: their type tells what they are.)
  const bool extras = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
  const bool required = dynamic_cast<const CLI::RequiredError*>(&error) != nullptr;
  // A word CLI11 could not place may also be why it found no command.
  // CLI11 keeps the words it could not place with the command that met them.
  std::vector<std::string> unplaced = CommandOf(app).remaining();
  if (unplaced.empty()) unplaced = app.remaining();
  if (extras || (required && !unplaced.empty())) {
    // The first is named: the others may only follow from it.
    std::string text = what;
    if (!unplaced.empty()) {
      std::string extra = unplaced.front();
      if (extra.rfind("--", 0) == 0) extra = extra.substr(0, extra.find('='));
      if (!extra.empty() && extra[0] == '-') {
        text = "unknown option '" + extra + "'";
      } else if (&CommandOf(app) == &app && !app.get_subcommands({}).empty()) {
        text = "unknown command '" + extra + "'";
      } else {
        text = "unexpected argument '" + extra + "'";
      }
    }
    return text + HelpHint(app);
  }
  if (required && &CommandOf(app) == &app && !app.get_subcommands({}).empty()) {
    return "a command is required" + HelpHint(app);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // "--unit: 1 required ... missing" and the like: the option's value is missing.
    const std::size_t colon = what.find(':');
    if (colon != std::string::npos && what.find(" missing") != std::string::npos) {
      return what.substr(0, colon) + ": a value is missing" + HelpHint(app);
    }
  }
  return what + HelpHint(app);
}

// Why an argument cannot become program text; nullopt when it can.
std::optional<std::string> WhyNotProgramText(std::string_view argument) {
  const auto missing = platform::FirstCharacterWithoutCp932Form(argument);
  if (!missing) return std::nullopt;
  if (!missing->isUtf8) return "it is not UTF-8 text, as the terminal's arguments must be";
  return "'" + std::string(missing->character) +
         "' has no form in the album's character set (CP932)";
}

// Paths, names, titles and captions are program text, and so is every other argument but the
// host folders of --drive (numbers and words convert whole): an argument that cannot become one
// is refused before anything is read or written, rather than changed into another name. The
// first found, as "--out /tmp/café: why" or, for a positional argument, "/tmp/café: why".
std::optional<std::string> ArgumentWithoutProgramForm(const CLI::App& app,
                                                      const CLI::Option* exempt) {
  for (const CLI::Option* option : app.get_options()) {
    if (option == exempt) continue;
    for (const std::string& value : option->results()) {
      const auto why = WhyNotProgramText(value);
      if (!why) continue;
      const std::string named = option->nonpositional() ? option->get_name() + " " : "";
      return named + value + ": " + *why;
    }
  }
  for (const CLI::App* sub : app.get_subcommands()) {
    if (auto found = ArgumentWithoutProgramForm(*sub, exempt)) return found;
  }
  return std::nullopt;
}

}  // namespace

ProgramOptions::ProgramOptions(CLI::App& app) : app_(app) {
  // Before any subcommand is added: each takes the formatter over.
  app_.formatter(std::make_shared<HelpFormatter>());
  app_.set_help_flag("-h,--help", "Print this help and exit");
  app_.set_version_flag("--version", std::string(ZEL_VERSION), "Print the version and exit");
  // One mapping each time: a vector option would otherwise take the album after it as well.
  drive_ = app_.add_option("--drive", drives_,
                           "Map a drive letter to a folder of this machine, as C=/mnt/c "
                           "(repeatable; after those of ZELRESIZE_DRIVES)")
               ->allow_extra_args(false)
               ->option_text("X=DIR");
}

std::optional<int> ProgramOptions::Parse(int argc, char** argv) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app_.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << app_.get_name() << ": " << DescribeParseError(app_, e) << '\n';
    return kExitUsage;
  }
  if (const auto refused = ArgumentWithoutProgramForm(app_, drive_)) {
    std::cerr << app_.get_name() << ": " << *refused << '\n';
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
    // Mapped all the same: the folder may be made later, by the job itself.
    const char letter = platform::ToUpperAscii(mapping.front());
    if (!platform::IsExistingDirectory(std::string(1, letter) + ":\\")) {
      std::cerr << app_.get_name() << ": warning: --drive " << mapping
                << ": no such folder; nothing on " << letter << ": is found until it exists\n";
    }
  }
  return std::nullopt;
}

}  // namespace zel::cli
