/*
 * Loads Qt's Japanese base translations from Qt's own translations folder and installs them on the
 * application.
 */
#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zel::gui {

bool LoadQtJapaneseTranslations(QCoreApplication& application) {
  // Parented to the application, which owns it once it is installed.
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace zel::gui
