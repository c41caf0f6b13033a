// Where an album's pictures are found after the album has moved.
//
// An album names its pictures by the paths they had where it was made, and records its own path
// in its header (C:\photos\trip.zel). Copied from a Windows machine to /home/me/photos, it is
// found elsewhere: a picture that is not at its stored path but lay under the folder the album
// recorded as its own is looked for under the album's present folder, with the same rest of the
// path (C:\photos\trip\001.jpg is looked for as <present folder>\trip\001.jpg). This is a lookup
// only: the album keeps the paths it stores. The job, the thumbnails, the browser's preview and
// zelresize-cli all find pictures through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "album/zel_document.h"

namespace zel {

// Where the picture stored as `storedPath` is found, for an album that recorded itself as
// `recordedAlbumPath` and is now `presentAlbumPath` (full paths): the stored path when something
// is there, or when the album has not moved, or when the picture did not lie under the recorded
// folder, or when nothing (or a folder) is at its place under the present folder; otherwise that
// place.
std::string LocatePicture(std::string_view storedPath, std::string_view recordedAlbumPath,
                          std::string_view presentAlbumPath);

// Where the picture of the album's item `index` is found: LocatePicture with the path the album
// recorded as its own when it was read (its present path when it recorded none). "" for an
// invalid index.
std::string LocateItemPicture(const ZelDocument& album, std::uint32_t index);

}  // namespace zel
