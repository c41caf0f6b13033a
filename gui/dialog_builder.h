// Builds Qt dialogs from the dialog templates (dialog_template.h). Positions and sizes in dialog
// units become pixels through the dialog font's base units, computed as Windows computes them,
// so the layout keeps its proportions with whatever font stands in for the template's.
//
// Controls are found again by their template id, so dialog code reads in ids:
//   auto* quality = Control<QLineEdit>(dialog, 1036);
#pragma once

#include <QDialog>
#include <QRect>

#include "gui/dialog_template.h"

class QFont;

namespace zel::gui {

struct DialogBaseUnits {
  int x = 0;  // the rounded average width of the 52 letters A-Z and a-z
  int y = 0;  // the font's height
};
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A rectangle in dialog units of `dialog` (which carries its template's font) in pixels;
// x = du * baseX / 4 and y = du * baseY / 8, rounded.
QRect MapDialogRect(const QWidget& dialog, const QRect& dialogUnits);
QPoint MapDialogPoint(const QWidget& dialog, int x, int y);

// Gives `dialog` the caption, font, fixed client size and controls of `dialogTemplate`. Push
// buttons never become default by having the focus; only a template's default button is pressed
// by Enter (a QDialog presses it; a dialog that ignores Enter handles its own keys).
void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate);

// The control of `dialog` with template id `id`, or null.
QWidget* FindControl(const QWidget& dialog, int id);
template <class Widget>
Widget* Control(const QWidget& dialog, int id) {
  return qobject_cast<Widget*>(FindControl(dialog, id));
}

}  // namespace zel::gui
