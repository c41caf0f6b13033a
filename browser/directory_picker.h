// The directory picker: the file browser on dialog 126, folders only, with a button that makes a
// new folder and opens its name for editing.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "browser/file_browser.h"

namespace zel::browser {

// Shows the picker over the main dialog, starting in `startDirectory` (or the current folder when
// it is empty). The chosen folder, ending with '\', or nullopt after ｷｬﾝｾﾙ. When the start folder
// does not exist and nothing is selected, the choice is a single '\'.
// The picker's configuration of the browser; ShowDirectoryPicker shows it.
FileBrowserConfig DirectoryPickerConfig(QWidget* mainDialog, std::string_view startDirectory);

std::optional<std::string> ShowDirectoryPicker(QWidget* mainDialog,
                                               std::string_view startDirectory);

}  // namespace zel::browser
