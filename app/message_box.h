// The program's message boxes: a caption and a text in program text, no icon, over the window
// that asks.
#pragma once

#include <QMessageBox>
#include <string_view>

namespace zel::app {

// Shows the box with the given buttons until one is pressed; the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, std::string_view caption,
                                           std::string_view text,
                                           QMessageBox::StandardButtons buttons);

}  // namespace zel::app
