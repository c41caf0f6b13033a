// Qt's own texts (standard buttons, the context menus of text fields, the colour and file dialogs)
// in Japanese, as the program's own texts are.
#pragma once

class QCoreApplication;

namespace zel::gui {

// Installs Qt's Japanese translations from Qt's translations folder, whatever the user's locale:
// the program speaks Japanese only. False when they are not installed; Qt's texts then stay
// English.
bool LoadQtJapaneseTranslations(QCoreApplication& application);

}  // namespace zel::gui
