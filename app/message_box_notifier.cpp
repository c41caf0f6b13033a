#include "app/message_box_notifier.h"

#include <QMessageBox>

#include "app/program_text.h"

namespace zel::app {

void MessageBoxNotifier::ShowError(std::string_view caption, std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, FromProgramText(caption), FromProgramText(text),
                  QMessageBox::Ok, owner_);
  box.exec();
}

}  // namespace zel::app
