#include "cmdline/program_options.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "cmdline/exit_status.h"
#include "cmdline/help_format.h"
#include "cmdline/i18n.h"
#include "platform/drive_settings.h"
#include "platform/entry_kind.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::cmdline {
namespace {

// The subcommand being parsed when the error came, or the program itself.
const CLI::App& CommandOf(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) return *sub;
  return app;
}

// `text` and where to read how the command is used.
std::string WithHelpHint(const CLI::App& app, std::string_view text) {
  const CLI::App& command = CommandOf(app);
  const std::string name =
      &command == &app ? app.get_name() : app.get_name() + " " + command.get_name();
  return Fill(Tr("%1$s (see '%2$s --help')"), {text, name});
}

// The errors CLI11 words itself, each with the names and values it puts in.
constexpr const char* kParserTexts[] = {
    TrLater("%1$s requires %2$s"),
    TrLater("%1$s excludes %2$s"),
    TrLater("%1$s is required"),
    TrLater("Could not convert: %1$s = %2$s"),
    TrLater("The value %1$s is not an allowed value for %2$s"),
};

// The values of %1$s, %2$s ... in `text` when it reads as `pattern`, whose placeholders stand in
// their order; nullopt when it does not.
std::optional<std::vector<std::string_view>> Match(std::string_view pattern,
                                                   std::string_view text) {
  constexpr std::string_view kPlaceholder = "%1$s";
  std::vector<std::string_view> literals;
  for (std::size_t at; (at = pattern.find('%')) != std::string_view::npos;) {
    literals.push_back(pattern.substr(0, at));
    pattern.remove_prefix(at + kPlaceholder.size());
  }
  if (!text.starts_with(literals.front()) || !text.ends_with(pattern)) return std::nullopt;
  text =
      text.substr(literals.front().size(), text.size() - literals.front().size() - pattern.size());
  literals.push_back(pattern);
  std::vector<std::string_view> values;
  for (std::size_t i = 1; i < literals.size(); ++i) {
    // The last value runs to the end that was cut off.
    const std::size_t end = i + 1 == literals.size() ? text.size() : text.find(literals[i]);
    if (end == 0 || end == std::string_view::npos) return std::nullopt;
    values.push_back(text.substr(0, end));
    text.remove_prefix(i + 1 == literals.size() ? end : end + literals[i].size());
  }
  return values;
}

// An error of CLI11's own words in the language of the run, when it is one of those known.
std::string InLanguageOfRun(const std::string& what) {
  for (const char* pattern : kParserTexts) {
    if (const auto values = Match(pattern, what)) {
      const std::vector<std::string_view>& v = *values;
      return Fill(Tr(pattern), {v[0], v.size() > 1 ? v[1] : std::string_view()});
    }
  }
  return what;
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
        text = Fill(Tr("unknown option '%1$s'"), {extra});
      } else if (&CommandOf(app) == &app && !app.get_subcommands({}).empty()) {
        text = Fill(Tr("unknown command '%1$s'"), {extra});
      } else {
        text = Fill(Tr("unexpected argument '%1$s'"), {extra});
      }
    }
    return WithHelpHint(app, text);
  }
  if (required && &CommandOf(app) == &app && !app.get_subcommands({}).empty()) {
    return WithHelpHint(app, Tr("a command is required"));
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // "--unit: 1 required ... missing" and the like: the option's value is missing.
    const std::size_t colon = what.find(':');
    if (colon != std::string::npos && what.find(" missing") != std::string::npos) {
      return WithHelpHint(app, Fill(Tr("%1$s: a value is missing"), {what.substr(0, colon)}));
    }
  }
  return WithHelpHint(app, InLanguageOfRun(what));
}

// Why an argument cannot become program text; nullopt when it can.
std::optional<std::string> WhyNotProgramText(std::string_view argument) {
  const auto missing = platform::FirstCharacterWithoutCp932Form(argument);
  if (!missing) return std::nullopt;
  if (!missing->isUtf8) return Tr("it is not UTF-8 text, as the terminal's arguments must be");
  return WithoutCp932Form(missing->character);
}

// Paths, names, titles and captions are program text, and so is every other argument but the
// host folders of --drive (numbers and words convert whole): an argument that cannot become one
// is refused before anything is read or written, rather than changed into another name. The
// first found, as "--out /tmp/café: why" or, for a positional argument, "/tmp/café: why".
std::optional<std::string> ArgumentWithoutProgramForm(
    const CLI::App& app, const std::vector<const CLI::Option*>& exempt) {
  for (const CLI::Option* option : app.get_options()) {
    if (std::find(exempt.begin(), exempt.end(), option) != exempt.end()) continue;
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

// Maps the drives of the settings file; what cannot be taken is warned of, and the rest taken.
void MapRememberedDrives(const std::string& program) {
  int error = 0;
  const auto remembered = platform::MapRememberedDrives(&error);
  const std::string file = platform::DriveSettingsFile().value_or("");
  if (!remembered) {
    std::cerr << program << ": "
              << Fill(Tr("warning: %1$s cannot be read (%2$s); its drives are not mapped"),
                      {file, platform::SystemErrorText(error)})
              << '\n';
    return;
  }
  for (const int line : remembered->badLines) {
    std::cerr << program << ": "
              << Fill(Tr("warning: %1$s, line %2$s: not a letter, '=' and an absolute folder; "
                         "left out"),
                      {file, std::to_string(line)})
              << '\n';
  }
}

// Why an argument that names an entry of this machine as typed cannot be taken as that entry;
// nullopt when it can, or names none. Such an argument means that entry, whole: a name that holds
// a '\\' (x\\..\\b.jpg is a legal name here) is not read as folders, which would name another
// file. Every other argument is a program path, where '\\' separates folders.
std::optional<std::string> WhyHostEntryUnreachable(std::string_view argument) {
  if (!platform::HostEntryExists(argument) || platform::ProgramPathOf(argument)) {
    return std::nullopt;
  }
  const std::string program = platform::Utf8ToCp932Lossy(argument);
  if (platform::FindSeparator(program) != std::string::npos) {
    return Tr(
        "it names a file or folder of this machine whose name holds a '\\' (or '¥'), which "
        "this program reads as a folder separator; rename it to use it here");
  }
  return Tr(
      "it names a file or folder of this machine that has no path in this program (on no "
      "mapped drive, a folder name without a CP932 form, or longer than 259 bytes)");
}

// The first argument, after the drives are mapped, that names an entry of this machine which
// cannot be reached by a program path.
std::optional<std::string> ArgumentNamingUnreachableEntry(
    const CLI::App& app, const std::vector<const CLI::Option*>& exempt) {
  for (const CLI::Option* option : app.get_options()) {
    if (std::find(exempt.begin(), exempt.end(), option) != exempt.end()) continue;
    for (const std::string& value : option->results()) {
      const auto why = WhyHostEntryUnreachable(value);
      if (!why) continue;
      const std::string named = option->nonpositional() ? option->get_name() + " " : "";
      return named + value + ": " + *why;
    }
  }
  for (const CLI::App* sub : app.get_subcommands()) {
    if (auto found = ArgumentNamingUnreachableEntry(*sub, exempt)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::string WithoutCp932Form(std::string_view character) {
  return Fill(Tr("'%1$s' has no form in the album's character set (CP932)"), {character});
}

ProgramOptions::ProgramOptions(CLI::App& app) : app_(app) {
  // Before any subcommand is added: each takes the formatter over.
  app_.formatter(std::make_shared<HelpFormatter>());
  app_.set_help_flag("-h,--help", "Print this help and exit");
  app_.set_version_flag("--version", std::string(ZEL_VERSION), "Print the version and exit");
  // One mapping each time: a vector option would otherwise take the album after it as well.
  CLI::Option* drive =
      app_.add_option("--drive", drives_,
                      "Map a drive letter to a folder of this machine, as C=/mnt/c "
                      "(repeatable; after those of ZELRESIZE_DRIVES)")
          ->allow_extra_args(false)
          ->option_text("X=DIR");
  anyText_.push_back(drive);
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
  if (const auto refused = ArgumentWithoutProgramForm(app_, anyText_)) {
    std::cerr << app_.get_name() << ": " << *refused << '\n';
    return kExitUsage;
  }
  MapRememberedDrives(app_.get_name());
  // The well-formed parts are taken all the same; the others are not silently lost.
  if (!platform::MapDrivesFromEnvironment()) {
    std::cerr << app_.get_name() << ": "
              << Tr("ZELRESIZE_DRIVES: a part that is not a letter, '=' and an absolute folder "
                    "is left out")
              << '\n';
  }
  for (const std::string& mapping : drives_) {
    if (!platform::MapDrivesFromText(mapping)) {
      std::cerr << app_.get_name() << ": "
                << Fill(Tr("--drive %1$s: expected a letter, '=' and an absolute folder"),
                        {mapping})
                << '\n';
      return kExitUsage;
    }
    // Mapped all the same: the folder may be made later, by the job itself.
    const char letter = platform::ToUpperAscii(mapping.front());
    if (!platform::IsExistingDirectory(std::string(1, letter) + ":\\")) {
      std::cerr << app_.get_name() << ": "
                << Fill(Tr("warning: --drive %1$s: no such folder; nothing on %2$s: is found "
                           "until it exists"),
                        {mapping, std::string(1, letter)})
                << '\n';
    }
  }
  if (const auto refused = ArgumentNamingUnreachableEntry(app_, anyText_)) {
    std::cerr << app_.get_name() << ": " << *refused << '\n';
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace zel::cmdline
