/*
 * Carries out the shared steps of commands that write albums. LockForEditing takes the album's
 * file lock, waiting up to five seconds. HoldAlbumTarget and OpenForEditing take it before their
 * check or load and keep it in what they return, so a save made while that object lives happens
 * under the lock. SaveAlbum and ItemIndex print their own errors, and RotateItems moves a block of
 * items with swaps only.
 */
#include "cli/album_edit.h"

#include <array>
#include <string>
#include <utility>

#include "album/zel_format.h"
#include "cli/command.h"
#include "cli/picture_list.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "platform/host.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// Another command's change takes milliseconds; one that holds the album longer than this is stuck
// or waiting for its user, and whoever waits on it is better told so.
constexpr std::uint32_t kEditWaitMilliseconds = 5000;

// Exchanges the items [first, last) end for end.
bool ReverseItems(ZelDocument& album, std::uint32_t first, std::uint32_t last) {
  // Swaps the outer pair and moves inward: [2, 6) swaps 2 with 5, then 3 with 4; an empty or
  // one-item range does nothing. A failed swap stops the loop, and earlier swaps stay.
  for (; first + 1 < last; ++first, --last) {
    if (!album.SwapItems(first, last - 1)) return false;
  }
  return true;
}

}  // namespace

bool IsZelFile(std::string_view path) {
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  std::array<char, zel_format::kMagic.size()> magic{};
  return file.IsOpen() &&
         file.Read(magic.data(), magic.size()) == static_cast<std::int64_t>(magic.size()) &&
         magic == zel_format::kMagic;
}

std::optional<platform::FileLock> LockForEditing(std::string_view argument, std::string_view path) {
  platform::FileLock lock = platform::FileLock::Take(path, kEditWaitMilliseconds);
  // Every state but busy is handed back, including a lock that is not held.
  if (lock.state() != platform::FileLock::State::kBusy) return lock;
  PrintError(Fill(Tr("%1$s: another command is changing this album and did not finish within %2$s "
                     "seconds; nothing written"),
                  {argument, std::to_string(kEditWaitMilliseconds / 1000)}));
  return std::nullopt;
}

HeldAlbumTarget HoldAlbumTarget(std::string_view argument, bool replace) {
  // Checked once before waiting, so that a refused target is reported without taking the lock.
  HeldAlbumTarget held{CheckAlbumTarget(argument, replace), {}};
  if (held.target.exit) return held;
  std::optional<platform::FileLock> lock = LockForEditing(argument, held.target.path);
  if (!lock) {
    held.target.exit = kExitFailure;
    return held;
  }
  held.lock = std::move(*lock);
  // Checked again under the lock, as the name may have been written during the wait.
  held.target = CheckAlbumTarget(argument, replace);
  return held;
}

std::unique_ptr<ArgumentAlbum> OpenForEditing(std::string_view argument) {
  const std::string stored = StoredPath(argument).value_or(FromArgument(argument));
  std::optional<platform::FileLock> lock = LockForEditing(argument, stored);
  if (!lock) return nullptr;
  // The lock moves into the album and is held until the album is destroyed.
  auto album = std::make_unique<ArgumentAlbum>(argument, stored, std::move(*lock));
  // Saving part of an album would lose the rest of it.
  if (!album->Loaded()) {
    PrintError(album->Failure(/*nothingWritten=*/true));
    return nullptr;
  }
  // Checked after the load: a file that loads but does not begin with the Zel magic is taken for a
  // GFI index file.
  if (!IsZelFile(stored)) {
    PrintError(Fill(Tr("%1$s: a GFI index file is only read; make a Zel album of it with `convert` "
                       "and change that; nothing written"),
                    {argument}));
    return nullptr;
  }
  return album;
}

int SaveAlbum(ZelDocument& album, std::string_view argument, const AlbumMessages& messages,
              std::optional<std::string_view> path) {
  const AlbumResult saved = album.Save(path);
  if (saved == AlbumResult::kDone) return kExitSuccess;
  const std::string_view target = path ? *path : album.GetFileName();
  PrintError(WithAlbumMessage(
      Fill(Tr("%1$s: the album could not be written: %2$s"),
           {argument, PathProblemOr(target, DescribeSaveFailure(saved, album.LastSaveError()))}),
      messages));
  return kExitFailure;
}

std::optional<std::uint32_t> ItemIndex(const ZelDocument& album, std::string_view what,
                                       std::int64_t number) {
  const std::uint32_t count = album.Count();
  // Example with 3 items: 1 to 3 give 0 to 2; 0 or 4 print the range "1 to 3".
  if (number >= 1 && number <= count) return static_cast<std::uint32_t>(number - 1);
  PrintError(
      count == 0 ? Fill(Tr("%1$s: no such item; the album has no items; nothing written"), {what})
      : count == 1
          ? Fill(Tr("%1$s: no such item; the album has only item 1; nothing written"), {what})
          : Fill(Tr("%1$s: no such item; the album has items 1 to %2$s; nothing written"),
                 {what, std::to_string(count)}));
  return std::nullopt;
}

int RotateItems(ZelDocument& album, std::uint32_t first, std::uint32_t middle, std::uint32_t last) {
  // Example [0, 5) with middle 3 on a b c d e: c b a d e, then c b a e d, then d e a b c.
  if (first > middle || middle > last || last > album.Count()) return 0;
  // Three reversals: every item is swapped about once, whatever the distance it travels.
  return ReverseItems(album, first, middle) && ReverseItems(album, middle, last) &&
                 ReverseItems(album, first, last)
             ? 1
             : 0;
}

}  // namespace zel::cli
