// Helpers shared by the host layer's own files; nothing outside platform/ includes this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace zel::platform::detail {

// A drive's root as the table keeps it: "/data/" and "/data" name one root; "/" stays "/".
std::string NormalizeDriveRoot(std::string_view directory);

// The host directory a drive letter maps to ("/" or a path without a trailing '/').
std::optional<std::string> DriveHostRoot(char letter);
// Every letter's root, index 0 for A:.
std::array<std::optional<std::string>, 26> DriveTableSnapshot();

// The user's settings folder: $XDG_CONFIG_HOME when it is absolute, else ~/.config; nullopt
// without either.
std::optional<std::string> ConfigHostFolder();

// The host folder of the running executable, without a trailing '/' (except for "/").
std::optional<std::string> ProgramHostFolder();

// Joins a host directory and one name.
std::string JoinHost(std::string_view directory, std::string_view name);

// The program form of an absolute host path (UTF-8), resolved lexically: "." and ".." folded,
// repeated '/' ignored, a trailing '/' kept as a trailing '\'. nullopt without a covering drive,
// a name without a CP932 form, or a result longer than kMaxPath - 1 bytes.
std::optional<std::string> ProgramPathOfHost(std::string_view absoluteHostPath);

// The host path of an already resolved full path "X:\...".
std::optional<std::string> HostPathOfFull(std::string_view fullPath);

// Opens a host path with the open(2) `flags` when it names a regular file, without waiting on a
// pipe; the descriptor, or -1.
[[nodiscard]] int OpenRegularFile(const std::string& hostPath, int flags);

// A host file's entry record; nullopt when it does not exist.
std::optional<EntryInfo> StatEntry(const std::string& hostPath, std::string name);

// 100-ns units since 1601-01-01 of a time in seconds and nanoseconds since 1970-01-01.
std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

// The program form of a name in a host folder: nullopt when it has no CP932 form or holds a '\',
// which would read as a separator.
std::optional<std::string> ProgramNameOf(std::string_view hostName);

// The host spelling of the first name in `directory` whose program form equals `name` ignoring
// ASCII letter case, the characters CP932 folds together and its duplicate codes (the smallest
// one by bytes when several do); nullopt when none does or the directory cannot be read.
std::optional<std::string> FindNameIgnoringCase(const std::string& directory,
                                                std::string_view name);

// The spelling a person typed for a program name, when it converts to another (TypedTextToCp932).
std::optional<std::string> TypedSpellingOf(std::string_view programName);
// How a program name is spelled when the program makes an entry so named: as typed, else as its
// program text converts; nullopt when it has no UTF-8 form.
std::optional<std::string> HostSpellingOf(std::string_view programName);

// The name of the next temporary file a ReplacementFile tries on this thread ("~zel" + eight hex
// digits + ".tmp"); the tests seed the sequence to plant entries under the names it will try.
std::string NextTemporaryName();
void SeedTemporaryNames(std::uint32_t seed);

}  // namespace zel::platform::detail
