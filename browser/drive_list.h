// The drive drop-down list of the file browser: one item per mapped drive letter ("C:"), in letter
// order, each with the icon of its drive type.
#pragma once

#include <QComboBox>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace zel::browser {

// The icons a drive list can show, in the order of the original image list.
enum class DriveImage { Floppy, Removable, HardDisk, Network, NetworkDisconnected, CdRom, RamDisk };

// The image for a drive: removable drives A: and B: are floppies; unknown drives and letters
// without a root have none.
std::optional<DriveImage> DriveImageFor(platform::DriveType type, char letter);

class DriveList {
 public:
  // Fills `control` with the drives of the drive table.
  explicit DriveList(QComboBox& control);

  QComboBox& Control() { return control_; }
  // Fills the list anew from the drive table.
  void Refill();
  // The selected item's text ("C:"), empty when none is selected.
  std::string SelectedText() const;
  // Selects the drive of `path` (its first character followed by ':', letter case ignored); the
  // selection stays when there is no such drive.
  void SelectDriveOf(std::string_view path);

 private:
  QComboBox& control_;
};

}  // namespace zel::browser
