// zelresize-screenshots OUTDIR [ID|NAME...]: saves a picture of every dialog of the program (or of
// the dialogs given by id, or of the windows given by name) as OUTDIR/dialog-ID.png, or
// OUTDIR/NAME.png for a window that is no dialog template (job-report: the box at a job's end).
// Run by scripts/screenshots under an X server without a screen. A window manager would draw the
// caption; there is none, so the picture gets a plain caption bar with the window's icon and
// title, for the title to be checked too.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QtTest/QTest>
#include <cstdio>

#include "app/screenshot_scenes.h"
#include "gui/look.h"
#include "gui/qt_translations.h"

namespace {

QImage WithCaption(QWidget& window) {
  const QPixmap client = window.grab();
  const int bar = window.fontMetrics().height() + 10;
  QImage picture(client.width(), client.height() + bar, QImage::Format_RGB32);
  picture.fill(QColor(60, 60, 70));
  QPainter painter(&picture);
  const int iconSide = bar - 6;
  painter.drawPixmap(4, 3, window.windowIcon().pixmap(iconSide, iconSide));
  painter.setPen(Qt::white);
  painter.setFont(window.font());
  painter.drawText(QRect(iconSide + 10, 0, client.width(), bar), Qt::AlignVCenter,
                   window.windowTitle());
  painter.drawPixmap(0, bar, client);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  zel::gui::SetUpLook(application);
  zel::gui::LoadQtJapaneseTranslations(application);
  const QStringList args = application.arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: zelresize-screenshots OUTDIR [DIALOG-ID|NAME...]\n");
    return 2;
  }
  const QDir out(args.first());
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot make %s\n", qPrintable(args.first()));
    return 1;
  }
  const QString sampleAlbum = QStringLiteral(ZEL_SOURCE_DIR "/resources/sample/sample.zel");

  int failures = 0;
  for (const zel::app::Scene& scene : zel::app::AllScenes()) {
    const QString name = scene.name ? QString::fromUtf8(scene.name)
                                    : QStringLiteral("dialog-%1").arg(scene.dialogId);
    if (args.size() > 1 && !args.contains(QString::number(scene.dialogId)) &&
        !args.contains(name)) {
      continue;
    }
    zel::app::SceneContext context;
    context.sampleAlbum = sampleAlbum;
    QWidget* window = scene.make(context);
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!window || !QTest::qWaitForWindowExposed(window) || !WithCaption(*window).save(path)) {
      std::fprintf(stderr, "%s: no picture\n", qPrintable(name));
      ++failures;
      continue;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return failures == 0 ? 0 : 1;
}
