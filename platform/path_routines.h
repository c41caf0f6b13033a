// Path routines that ask the file system: the folder of a path, the stored spelling of a path,
// whether an entry exists, a chain of folders, the entries of a listing. The job, the main window
// and the file browser share them.
//
// Paths are program paths (see platform/program_path.h). A full path is FullPath's resolution
// against the current drive and folder, without asking whether anything exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace zel::platform {

// The full path of `path` without its file-name part, ending with '\'; empty when the path does not
// resolve. C:\photos\trip.zel gives C:\photos\.
std::string DirectoryOfPath(std::string_view path);

// The full path of `path` with every component spelled as the file system stores it. 1 when every
// component exists; 0 otherwise, with `out` holding the part resolved so far. When `namePosition`
// is given it receives where the file name begins in `out` (once the folders resolved).
[[nodiscard]] int ResolveLongPath(std::string_view path, std::string& out,
                                  std::size_t* namePosition = nullptr);

// 1 when `path` (with or without one trailing '\') is an existing folder, whatever its other
// attributes.
int IsExistingDirectory(std::string_view path);

// 1 when a search for `path` finds at least one entry, a file or a folder.
int PathExists(std::string_view path);

// Creates every missing folder of the full path that is followed by a '\': for C:\out\new\ both
// C:\out and C:\out\new, for C:\out\new\file.jpg only C:\out and C:\out\new. 1 on success; 0 at the
// first folder that cannot be made (those made before stay).
[[nodiscard]] int CreateDirectoryChain(std::string_view path);

// Called for every entry of a listing (folder part of the pattern ending with '\', the entry, its
// attributes); an entry counts when the function answers 1.
using EnumerateFunction =
    std::function<int(std::string_view folder, const EntryInfo& entry, std::uint32_t attributes)>;
// Lists the matches of a "folder\pattern" search ("." and ".." left out) and answers how many
// counted; without a function every entry counts. A pattern without a folder searches the
// current directory.
int EnumerateFolder(std::string_view pattern, const EnumerateFunction& function = {});

}  // namespace zel::platform
