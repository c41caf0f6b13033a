// What stands at a path, so that a failure can name it: a folder, a pipe or a device is no file.
#pragma once

#include <string_view>

namespace zel::platform {

// What stands at a program path; only regular files are read and written as files.
enum class EntryKind { kNothing, kFile, kLink, kFolder, kPipe, kSocket, kDevice };
// What stands under the name itself: a link there is not followed, since a write replaces it.
[[nodiscard]] EntryKind EntryKindOf(std::string_view programPath);
// What a read of the name reaches: links followed (never kLink; a dangling link is kNothing).
[[nodiscard]] EntryKind TargetKindOf(std::string_view programPath);

// True when an entry exists under `hostPath` as it is spelled (absolute, or relative to the
// process's working directory), links followed.
[[nodiscard]] bool HostEntryExists(std::string_view hostPath);

}  // namespace zel::platform
