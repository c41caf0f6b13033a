/*
 * Shows a modal message box with no icon, its caption and text converted from program text, and
 * returns the standard button that closed it.
 */
#include "app/message_box.h"

#include "app/program_text.h"

namespace zel::app {

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, std::string_view caption,
                                           std::string_view text,
                                           QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, FromProgramText(caption), FromProgramText(text), buttons,
                  owner);
  // exec returns the pressed button as an int, so the cast restores the button type.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace zel::app
