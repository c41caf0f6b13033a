// Drive letters that an opened album needs and no folder of this machine stands for: asked for
// once each, with a guess, and remembered for the next start.
#pragma once

#include <QMessageBox>
#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "album/zel_document.h"

namespace zel::app {

// The letters (upper case, in the order of the items) of the drives that the album's missing
// pictures lie on and that stand for no folder here. A picture the moved album finds elsewhere is
// not missing.
std::vector<char> UnmappedDrivesOfMissingPictures(const ZelPictureDocument& album);

// The folder likely to stand for `letter`, as a program path ending with '\': where the album
// recorded itself on that drive, as seen from where it is now (C:\photos\trip.zel found as
// Z:\home\me\photos\trip.zel gives Z:\home\me\); else the album's present folder.
std::string GuessDriveFolder(char letter, std::string_view recordedAlbumPath,
                             std::string_view presentAlbumPath);

// The question for `letter`, not yet shown: its default button chooses the folder.
std::unique_ptr<QMessageBox> MakeDriveQuestion(QWidget* owner, char letter, int missing);

// For each letter of UnmappedDrivesOfMissingPictures not in `declined`: says that the album's
// pictures on it are not found, and offers to choose the folder that stands for it (the directory
// picker, the guess chosen). A chosen folder maps the letter and is remembered in the settings
// file; a letter the user does not map goes into `declined`, and is not asked for again. True when
// a letter was mapped: the album's pictures are then to be read again.
bool AskForUnmappedDrives(QWidget* owner, const ZelPictureDocument& album,
                          std::set<char>& declined);

// Maps `letter` to the program folder `folder` for this run and remembers it; a mapping that
// cannot be remembered is told in a box over `owner` and still holds for this run. False when the
// folder has no place on this machine.
bool MapAndRememberDrive(QWidget* owner, char letter, std::string_view folder);

}  // namespace zel::app
