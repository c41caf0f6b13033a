#include "browser/directory_picker.h"

#include "resources/dialogs/dialog_templates.h"

namespace zel::browser {
namespace {

constexpr int kChooseButtonId = 1;

}  // namespace

FileBrowserConfig DirectoryPickerConfig(QWidget* mainDialog, std::string_view startDirectory) {
  FileBrowserConfig config;
  config.treeId = 1053;
  config.driveListId = 1046;
  config.desktopButtonId = 1050;
  config.newDirectoryButtonId = 1049;
  config.parentButtonId = 1052;
  config.rereadButtonId = 1057;
  config.pathDisplayId = 1047;
  config.acceptButtonId = kChooseButtonId;
  config.cancelButtonId = 2;
  config.listKind = FileListKind::DetailsAndSize;
  config.switchCursor = true;
  config.path = startDirectory;
  config.directoriesOnly = true;
  config.owner = mainDialog;
  config.dialogTemplate = &app::kDirectoryPickerDialogTemplate;
  return config;
}

std::optional<std::string> ShowDirectoryPicker(QWidget* mainDialog,
                                               std::string_view startDirectory) {
  FileBrowserConfig config = DirectoryPickerConfig(mainDialog, startDirectory);
  if (ShowFileBrowser(config) != kChooseButtonId) return std::nullopt;
  return config.path;
}

}  // namespace zel::browser
