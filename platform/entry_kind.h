// What stands at a path, so that a failure can name it: a folder, a pipe or a device is no file.
#pragma once

#include <string_view>

namespace zel::platform {

// What stands at a program path, links followed; only regular files are read and written as
// files.
enum class EntryKind { kMissing, kFile, kFolder, kPipe, kDevice, kSocket };
EntryKind KindOfEntry(std::string_view programPath);

// True when an entry exists under `hostPath` as it is spelled (absolute, or relative to the
// process's working directory), links followed.
[[nodiscard]] bool HostEntryExists(std::string_view hostPath);

}  // namespace zel::platform
