// zelresize-cli drive [LETTER [FOLDER]] [--remove LETTER]: the drive table, and the drives both
// programs remember in the user's settings.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "platform/drive_settings.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// Each field is an empty string when its argument was not given, and Run checks emptiness to
// choose what to do.
struct DriveOptions {
  std::string letter;
  std::string folder;
  std::string remove;
};

// The letter of "C", "c", "C:" or "C:\"; nullopt for anything else.
std::optional<char> LetterOf(std::string_view text) {
  // An empty text, or one that does not start with an ASCII letter, is not a drive.
  if (text.empty() || !platform::IsAsciiLetter(text[0])) return std::nullopt;
  // After the letter, only nothing, ":", ":\\" or ":/" is allowed. So "cd" and "C:x" give nullopt,
  // while "c:/" gives 'C'.
  if (text.size() > 1 && text.substr(1) != ":" && text.substr(1) != ":\\" &&
      text.substr(1) != ":/") {
    return std::nullopt;
  }
  // Upper case, so that "c" and "C" name the same drive in the table and in the settings.
  return platform::ToUpperAscii(text[0]);
}

// The fallback is text for messages only, used when no settings file path can be found.
std::string SettingsFileName() { return platform::DriveSettingsFile().value_or("~/.config"); }

std::string Letter(char letter) { return std::string(1, letter); }

// One line of the table: "C: /mnt/win/c", and where the mapping comes from when it is not the
// settings file.
std::string TableLine(char letter, const std::string& root,
                      const std::optional<platform::RememberedDrives>& remembered) {
  // The loop does not stop at the first match, so if the settings list a letter twice, the last
  // mapping wins.
  std::optional<std::string> kept;
  if (remembered) {
    for (const platform::DriveMapping& mapping : remembered->mappings) {
      if (mapping.letter == letter) kept = mapping.hostDirectory;
    }
  }
  std::string line = Letter(letter) + ": " + root;
  // The remembered folder is the one in use, so no note is added.
  if (kept == root) return line;
  // Z standing for "/" with nothing remembered is marked built in. Any other mapping that differs
  // from what is remembered is marked this run only. For example, C remembered as /mnt/c but
  // mapped to /tmp for this run prints "C: /tmp" with that note.
  if (!kept && letter == 'Z' && root == "/") return InParentheses(line, Tr("built in"));
  return InParentheses(line, Tr("this run only"));
}

// Walks A to Z and prints only the mapped letters. With only set, it looks at just that letter,
// and fails only when that letter is unmapped. A table with no mapped letters still succeeds.
int List(std::optional<char> only) {
  // When this gives no value, no line counts as kept, and every mapping gets a note.
  const auto remembered = platform::ReadRememberedDrives();
  bool any = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (only && *only != letter) continue;
    const std::optional<std::string> root = platform::DriveRoot(letter);
    if (!root) continue;
    std::cout << TableLine(letter, *root, remembered) << '\n';
    any = true;
  }
  if (only && !any) {
    PrintError(Fill(Tr("drive %1$s: is not mapped"), {Letter(*only)}));
    return kExitFailure;
  }
  return kExitSuccess;
}

// Explains a failed RememberDrive or ForgetDrive for the user.
std::string WhyNotChanged(const platform::DriveSettingsChange& change) {
  if (change.result == platform::DriveSettingsResult::kNoSettingsFile) {
    return Tr("there is no settings folder: neither XDG_CONFIG_HOME nor HOME is set");
  }
  std::string text = Fill(Tr("%1$s could not be written"), {SettingsFileName()});
  // An error code of 0 means there is no system error text to add.
  if (change.error != 0) text = InParentheses(text, platform::SystemErrorText(change.error));
  return text;
}

int Remember(char letter, const std::string& folder) {
  // A folder given from here is taken from the current folder; the table holds absolute ones.
  std::error_code error;
  // The error_code form of absolute does not throw. lexically_normal and the loop that follows
  // turn "pics/../x/", given from /home/u, into "/home/u/x". The loop stops at size 1, so "/"
  // itself is kept.
  std::string absolute = std::filesystem::absolute(folder, error).lexically_normal().string();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  const platform::DriveSettingsChange change = platform::RememberDrive(letter, absolute);
  // A bad path and a mapping the settings refuse are both reported as a usage error.
  if (error || change.result == platform::DriveSettingsResult::kBadMapping) {
    PrintError(Fill(Tr("%1$s: not a folder that a drive can stand for"), {folder}));
    return kExitUsage;
  }
  if (change.result != platform::DriveSettingsResult::kDone) {
    PrintError(WhyNotChanged(change));
    return kExitFailure;
  }
  std::cout << Fill(Tr("drive %1$s: is %2$s, remembered in %3$s"),
                    {Letter(letter), absolute, SettingsFileName()})
            << '\n';
  // The settings are already written, so a folder that cannot be mapped or reached for this run
  // only gives a warning, and the exit status is still success.
  if (!platform::MapDrive(letter, absolute) ||
      !platform::IsExistingDirectory(Letter(letter) + ":\\")) {
    PrintError(Fill(Tr("warning: %1$s: no such folder; nothing on %2$s: is found until it exists"),
                    {absolute, Letter(letter)}));
  }
  return kExitSuccess;
}

int Forget(char letter) {
  const platform::DriveSettingsChange change = platform::ForgetDrive(letter);
  // Forgetting a letter that was never remembered is a failure, not a silent success.
  if (change.result == platform::DriveSettingsResult::kNotRemembered) {
    PrintError(Fill(Tr("drive %1$s: is not remembered in %2$s; nothing changed"),
                    {Letter(letter), SettingsFileName()}));
    return kExitFailure;
  }
  if (change.result != platform::DriveSettingsResult::kDone) {
    PrintError(WhyNotChanged(change));
    return kExitFailure;
  }
  std::cout << Fill(Tr("drive %1$s: is no longer remembered in %2$s"),
                    {Letter(letter), SettingsFileName()})
            << '\n';
  return kExitSuccess;
}

// Checks --remove first; LETTER together with --remove is a usage error. Otherwise no letter lists
// every drive, a letter alone lists that one, and a letter with a folder remembers it.
int Run(const DriveOptions& options) {
  const auto usage = [](const std::string& text) {
    PrintError(Fill(Tr("%1$s (see '%2$s --help')"), {text, "zelresize-cli drive"}));
    return kExitUsage;
  };
  if (!options.remove.empty()) {
    if (!options.letter.empty()) return usage(Tr("--remove takes one drive letter and no folder"));
    const std::optional<char> letter = LetterOf(options.remove);
    if (!letter) return usage(Fill(Tr("%1$s: not a drive letter"), {options.remove}));
    return Forget(*letter);
  }
  if (options.letter.empty()) return List(std::nullopt);
  const std::optional<char> letter = LetterOf(options.letter);
  if (!letter) return usage(Fill(Tr("%1$s: not a drive letter"), {options.letter}));
  if (options.folder.empty()) return List(letter);
  return Remember(*letter, options.folder);
}

}  // namespace

// The footer text is shown with --help for this subcommand.
RunCommand AddDriveCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "drive", "Show the drive letters, or remember which folder stands for one");
  auto options = std::make_shared<DriveOptions>();
  sub->add_option("LETTER", options->letter, "A drive letter, as C or C:");
  sub->add_option("FOLDER", options->folder,
                  "The folder of this machine that the letter stands for from now on");
  sub->add_option("--remove", options->remove, "Forget the remembered folder of a drive letter")
      ->option_text("LETTER");
  sub->footer(
      "\nWithout arguments, prints every mapped drive letter and its folder; with a\n"
      "letter, that one. Remembered drives are kept in\n"
      "$XDG_CONFIG_HOME/zelresize/drives (~/.config/zelresize/drives), one\n"
      "LETTER=FOLDER per line, and read by zelresize and zelresize-cli at every start.\n"
      "ZELRESIZE_DRIVES and --drive add to them for one run.\n");
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
