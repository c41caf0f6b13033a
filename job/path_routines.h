// Output naming and the small path routines of the job, the main window and the file browser.
//
// Paths are program paths: CP932 text with '\' separators and a drive prefix, at most 259 bytes
// (see platform/host.h). A full path is the host layer's resolution against the current drive and
// folder, without asking whether anything exists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "job/job_settings.h"
#include "platform/host.h"

namespace zel {

// The path of the output picture with the given saved count: outputDirectory + baseFileName + the
// last five digits of (startNumber + savedCount) + ".jpg" or ".bmp". Never fails; a result that
// does not fit in a buffer of `bufferSize` bytes with its zero is cut to bufferSize - 1 bytes.
std::string MakeOutputPath(const JobSettings& settings, std::uint32_t savedCount,
                           std::size_t bufferSize = platform::kMaxPath);

// The full path of `path` without its file-name part, ending with '\'; empty when the path does not
// resolve. C:\photos\trip.zel gives C:\photos\.
std::string DirectoryOfPath(std::string_view path);

// The extension of `path` without its dot: a view into `path` (so it must outlive the result),
// empty at the end of `path` when there is none. A dot inside a folder name does not count.
// C:\dir\pic.tar.zel gives "zel", C:\a.b\pic gives "", .zel gives "zel".
std::string_view PathExtension(std::string_view path);

// The full path of `path` with every component spelled as the file system stores it. 1 when every
// component exists; 0 otherwise, with `out` holding the part resolved so far. When `namePosition`
// is given it receives where the file name begins in `out` (once the folders resolved).
int ResolveLongPath(std::string_view path, std::string& out, std::size_t* namePosition = nullptr);

// 1 when `path` (with or without one trailing '\') is an existing folder, whatever its other
// attributes.
int IsExistingDirectory(std::string_view path);

// 1 when a search for `path` finds at least one entry, a file or a folder.
int PathExists(std::string_view path);

// Creates every missing folder of the full path that is followed by a '\': for C:\out\new\ both
// C:\out and C:\out\new, for C:\out\new\file.jpg only C:\out and C:\out\new. 1 on success; 0 at the
// first folder that cannot be made (those made before stay).
int CreateDirectoryChain(std::string_view path);

}  // namespace zel
