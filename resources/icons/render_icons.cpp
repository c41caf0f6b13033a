// Renders the program icon's PNG sizes from its SVG artwork, by hand after the artwork changes:
//   cmake --build build --target render-icons && build/bin/render-icons resources/icons
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-icons DIR (holding zelresize.svg)\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  QSvgRenderer renderer(dir + "/zelresize.svg");
  if (!renderer.isValid()) return 1;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QStringLiteral("%1/zelresize-%2.png").arg(dir).arg(size))) return 1;
  }
  return 0;
}
