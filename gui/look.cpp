#include "gui/look.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QToolTip>

namespace zel::gui {

void SetUpLook(QApplication& application) {
  // The templates name the Windows font; these are its Japanese P-gothic counterparts on Linux,
  // the first installed one wins.
  const QStringList pGothic = {QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                               QStringLiteral("Noto Sans CJK JP")};
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), pGothic);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), pGothic);
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Tips show paths as the dialogs do, in the P-gothic face, whose path separator is ¥.
  QFont tips(QStringLiteral("ＭＳ Ｐゴシック"));
  tips.setPointSize(9);
  QToolTip::setFont(tips);
  application.setWindowIcon(ProgramIcon());
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/zelresize/icons/zelresize-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace zel::gui
