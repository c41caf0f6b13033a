/*
 * Reports an album error in an OK-only message box over the owner; once the owner is destroyed,
 * QPointer leaves owner_ null.
 */
#include "app/message_box_notifier.h"

#include "gui/message_box.h"

namespace zel::app {

void MessageBoxNotifier::ShowError(std::string_view caption, std::string_view text) {
  gui::ShowMessageBox(owner_, caption, text, QMessageBox::Ok);
}

}  // namespace zel::app
