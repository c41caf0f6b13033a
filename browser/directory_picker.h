// The directory picker: the file browser on dialog 126, folders only, with a button that makes a
// new folder and opens its name for editing.
#pragma once

#include <string_view>

#include "browser/browser_dialog.h"

namespace zel::browser {

class DirectoryPickerDialog : public BrowserDialog {
 public:
  DirectoryPickerDialog(QWidget* owner, std::string_view startDirectory);

  // The id of 選択, with which the dialog closes when a folder was chosen.
  static int AcceptResult();
};

}  // namespace zel::browser
