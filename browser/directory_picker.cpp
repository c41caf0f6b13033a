/*
 * Sets up the file browser as a folder picker. Two constant tables name its controls and options,
 * and the constructor hands them to BrowserDialog. ShowDirectoryPicker runs the picker modally and
 * returns Path() only when it closed by the choose button. MakeDirectoryPicker builds one for a
 * caller that shows it itself.
 */
#include "browser/directory_picker.h"

#include "gui/templates/dialog_templates.h"

namespace zel::browser {
namespace {

namespace ids = gui::browser_dialog;

// No file list, rename button or subdirectories box is named, so those fields stay 0 and the
// browser wires none of them. The choose and close buttons serve as accept and cancel.
constexpr BrowserControls kPickerControls = {
    .tree = ids::kTree,
    .driveList = ids::kDriveList,
    .desktopButton = ids::kDesktopButton,
    .newDirectoryButton = ids::kNewDirectoryButton,
    .parentButton = ids::kParentButton,
    .rereadButton = ids::kRereadButton,
    .pathDisplay = ids::kPathDisplay,
    .acceptButton = ids::kChooseButton,
    .cancelButton = ids::kCloseButton,
};

constexpr BrowserOptions kPickerOptions = {
    .listKind = FileListKind::DetailsAndSize,
    .switchCursor = true,
    .directoriesOnly = true,
};

}  // namespace

DirectoryPickerDialog::DirectoryPickerDialog(QWidget* owner, std::string_view startDirectory)
    : BrowserDialog(owner, gui::kDirectoryPickerDialogTemplate, kPickerControls, kPickerOptions,
                    std::string(startDirectory)) {
  // Called last, as BrowserDialog asks, so the tree and the first listing come only once the
  // object is fully built.
  Start();
}

int DirectoryPickerDialog::AcceptResult() { return ids::kChooseButton; }

}  // namespace zel::browser

namespace zel::gui {

std::optional<std::string> ShowDirectoryPicker(QWidget* owner, std::string_view startDirectory) {
  browser::DirectoryPickerDialog picker(owner, startDirectory);
  // exec returns the id the dialog closed with. Any result other than the choose button's id
  // yields nullopt, so only a chosen folder reaches the caller.
  if (picker.exec() != browser::DirectoryPickerDialog::AcceptResult()) return std::nullopt;
  return picker.Path();
}

std::unique_ptr<QDialog> MakeDirectoryPicker(QWidget* owner, std::string_view startDirectory) {
  return std::make_unique<browser::DirectoryPickerDialog>(owner, startDirectory);
}

}  // namespace zel::gui
