// The drive table remembered in the user's settings, which both programs read at start, before
// ZELRESIZE_DRIVES and --drive: the file $XDG_CONFIG_HOME/zelresize/drives
// (~/.config/zelresize/drives when XDG_CONFIG_HOME is not an absolute path), one mapping
// "C=/mnt/win/c" per line as in ZELRESIZE_DRIVES; empty lines and lines that begin with '#' are
// left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

struct DriveMapping {
  char letter = 0;            // 'A' to 'Z'
  std::string hostDirectory;  // absolute, without a trailing '/' (except "/")
};
struct RememberedDrives {
  std::vector<DriveMapping> mappings;  // in the file's order; a later line of a letter wins
  std::vector<int> badLines;           // numbers (from 1) of the lines that are no mapping
};

// The host path of the file; nullopt when neither XDG_CONFIG_HOME nor HOME names a folder.
[[nodiscard]] std::optional<std::string> DriveSettingsFile();
// What the file holds: nothing when there is none. nullopt when it is there but cannot be read
// (or is larger than any drive table), with the system's error number in `error` when given.
[[nodiscard]] std::optional<RememberedDrives> ReadRememberedDrives(int* error = nullptr);
// Maps every drive the file remembers; what was read, as ReadRememberedDrives.
[[nodiscard]] std::optional<RememberedDrives> MapRememberedDrives(int* error = nullptr);

enum class DriveSettingsResult {
  kDone,
  kNotRemembered,   // ForgetDrive: the file has no line for that letter
  kBadMapping,      // a letter outside A-Z, or a folder that is not absolute or holds a line break
  kNoSettingsFile,  // neither XDG_CONFIG_HOME nor HOME
  kFailed,          // reading or writing the file failed; the file is as it was
};
struct DriveSettingsChange {
  DriveSettingsResult result = DriveSettingsResult::kFailed;
  int error = 0;  // the system's error number behind kFailed
};
// Remembers a mapping in the file: the letter's first line is replaced (its others removed), or a
// line is added; every other line stays as it was. The file is replaced whole (written beside it,
// then renamed), so that a failure or a crash leaves it as it was, and the change is made under
// a lock, so that two programs changing it at once keep each other's change. This run's table is
// not changed.
[[nodiscard]] DriveSettingsChange RememberDrive(char letter, std::string_view hostDirectory);
// Removes the letter's lines from the file, as RememberDrive changes it.
[[nodiscard]] DriveSettingsChange ForgetDrive(char letter);

}  // namespace zel::platform
