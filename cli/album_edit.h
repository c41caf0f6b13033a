// What the commands that write albums share (new, add, remove, move, set): an album is changed
// through the document's own operations and saved whole, so that whatever the command does not
// touch is written back byte for byte; nothing is written when any part of a command fails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "album/zel_document.h"
#include "cli/album_argument.h"
#include "cli/output_target.h"
#include "platform/file_lock.h"

namespace zel::cli {

// 1 when the file at `path` begins as a Zel album: the only kind of file a command writes over.
[[nodiscard]] bool IsZelFile(std::string_view path);

// Holds the album at `path` (its stored spelling) for one command's change, from before it is read
// until after it is saved, so that two commands never change one album at once: waits a few
// seconds for another command to finish its change. Nullopt after telling why when that one does
// not; a lock that is not held when there is nothing to lock (no such file yet).
std::optional<platform::FileLock> LockForEditing(std::string_view argument, std::string_view path);

// Where a command that writes a whole album (new, convert) saves it: checked (CheckAlbumTarget)
// while its name is held (LockForEditing), so that the check still holds at the save even when
// another command wrote that name while this one waited. `target.exit` is set after telling why
// when nothing may be written.
struct HeldAlbumTarget {
  AlbumTarget target;
  platform::FileLock lock;
};
HeldAlbumTarget HoldAlbumTarget(std::string_view argument, bool replace);

// The album `argument` names, held (LockForEditing) and loaded by the spelling its file has on
// disk, to be changed and saved back. Null after telling why when it may not be: it was not read
// whole, or it is a GFI index file (which this program only reads).
std::unique_ptr<ArgumentAlbum> OpenForEditing(std::string_view argument);

// Saves `album` to `path`, or to its own file; the exit status, after telling why when the save
// failed, naming the album by `argument`.
int SaveAlbum(ZelDocument& album, std::string_view argument, const AlbumMessages& messages,
              std::optional<std::string_view> path = std::nullopt);
// Saves an album that was opened for editing back to its file.
inline int SaveEdited(ArgumentAlbum& album) {
  return SaveAlbum(album.Document(), album.Argument(), album.Messages());
}

// The index of the item numbered `number` (from 1, as `info` prints them) in `album`; nullopt
// after telling why when there is no such item. `what` names the number, as "--cover 4".
std::optional<std::uint32_t> ItemIndex(const ZelDocument& album, std::string_view what,
                                       std::int64_t number);

// Moves the items [middle, last) before the items [first, middle), keeping each one's order,
// through the album's swaps: the cover stays with its picture. 1, or 0 for a range out of order
// or beyond the album (nothing moves) or a swap that failed.
[[nodiscard]] int RotateItems(ZelDocument& album, std::uint32_t first, std::uint32_t middle,
                              std::uint32_t last);

}  // namespace zel::cli
