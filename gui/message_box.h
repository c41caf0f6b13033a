// The program's message boxes: a caption and a text in program text, no icon, over the window
// that asks; and the program's own notices, worded in Japanese by app/, with an icon that says
// how bad the news is.
#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>
#include <string_view>

namespace zel::gui {

// The box with the given buttons, not yet shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, std::string_view caption,
                                            std::string_view text,
                                            QMessageBox::StandardButtons buttons);
// Shows the box with the given buttons until one is pressed; the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, std::string_view caption,
                                           std::string_view text,
                                           QMessageBox::StandardButtons buttons);

// What the program has to tell, in its own words.
struct Notice {
  QMessageBox::Icon icon = QMessageBox::Information;
  QString caption;
  QString text;
  // A longer list behind the box's details button; none when empty.
  QString details;
};

// The notice's box with an OK button, not yet shown.
std::unique_ptr<QMessageBox> MakeNoticeBox(QWidget* owner, const Notice& notice);
// Shows the notice until OK is pressed.
void ShowNotice(QWidget* owner, const Notice& notice);

}  // namespace zel::gui
