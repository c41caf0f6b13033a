/*
 * Builds and runs the program's message boxes. MakeMessageBox converts CP932 caption and text
 * through FromProgramText, while MakeNoticeBox takes a Notice that is already in QStrings. Each
 * Show function builds the matching box, runs it modally with exec, and lets the unique_ptr delete
 * it once exec returns.
 */
#include "gui/message_box.h"

#include "gui/program_text.h"

namespace zel::gui {

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, std::string_view caption,
                                            std::string_view text,
                                            QMessageBox::StandardButtons buttons) {
  return std::make_unique<QMessageBox>(QMessageBox::NoIcon, FromProgramText(caption),
                                       FromProgramText(text), buttons, owner);
}

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, std::string_view caption,
                                           std::string_view text,
                                           QMessageBox::StandardButtons buttons) {
  // exec returns the pressed standard button as an int, so the cast turns it back into the enum.
  return static_cast<QMessageBox::StandardButton>(
      MakeMessageBox(owner, caption, text, buttons)->exec());
}

std::unique_ptr<QMessageBox> MakeNoticeBox(QWidget* owner, const Notice& notice) {
  auto box = std::make_unique<QMessageBox>(notice.icon, notice.caption, notice.text,
                                           QMessageBox::Ok, owner);
  // Plain text also keeps markup-like reasons from being rendered as rich text.
  box->setTextFormat(Qt::PlainText);  // a path may hold "<"
  // Paths and reasons are copied into reports and searches.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (!notice.details.isEmpty()) box->setDetailedText(notice.details);
  return box;
}

void ShowNotice(QWidget* owner, const Notice& notice) { MakeNoticeBox(owner, notice)->exec(); }

}  // namespace zel::gui
