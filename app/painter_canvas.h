// The core's drawing surface on a Qt painter, and display bitmaps as Qt images.
#pragma once

#include <QImage>

#include "imageproc/display_bitmap.h"

class QPainter;

namespace zel::app {

// A copy of the bitmap as an image (a null image for a null bitmap).
QImage ToQImage(const DisplayBitmap& bitmap);

class PainterCanvas : public Canvas {
 public:
  explicit PainterCanvas(QPainter& painter) : painter_(painter) {}

  void FillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                Rgb colour) override;
  void PutBitmap(std::int32_t x, std::int32_t y, const DisplayBitmap& bitmap) override;

 private:
  QPainter& painter_;
};

}  // namespace zel::app
