// The program's look, the same on every desktop: the Fusion style, the program icon, and the
// dialog font of the templates mapped to a Japanese font that Linux has.
#pragma once

#include <QIcon>

class QApplication;

namespace zel::gui {

// Call once after the QApplication exists, before any window is built.
void SetUpLook(QApplication& application);

// The program icon in every size it ships in.
QIcon ProgramIcon();

}  // namespace zel::gui
