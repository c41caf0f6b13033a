#include "app/painter_canvas.h"

#include <QColor>
#include <QPainter>

namespace zel::app {
namespace {

// An image that borrows the bitmap's bytes, for as long as the bitmap lives unchanged.
QImage ViewOf(const DisplayBitmap& bitmap) {
  if (bitmap.IsNull()) return {};
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(),
                static_cast<qsizetype>(bitmap.BytesPerLine()), QImage::Format_BGR888);
}

}  // namespace

QImage ToQImage(const DisplayBitmap& bitmap) { return ViewOf(bitmap).copy(); }

void PainterCanvas::FillRect(std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, Rgb colour) {
  painter_.fillRect(x, y, width, height, QColor(colour.red, colour.green, colour.blue));
}

void PainterCanvas::PutBitmap(std::int32_t x, std::int32_t y, const DisplayBitmap& bitmap) {
  if (!bitmap.IsNull()) painter_.drawImage(x, y, ViewOf(bitmap));
}

}  // namespace zel::app
