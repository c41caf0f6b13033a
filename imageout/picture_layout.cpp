/*
 * Measures a picture for the writers: a header check, then width, rows, padded row size and total
 * pixel bytes, which must fit within the pixel block.
 */
#include "imageout/picture_layout.h"

namespace zel {

bool MeasurePicture(const DibImage& picture, PictureLayout& layout) {
  if (picture.header.size() < sizeof(BitmapInfoHeader) || picture.pixels.empty()) return false;
  const BitmapInfoHeader& h = picture.info();
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biBitCount < 1 ||
      h.biBitCount > 32) {
    return false;
  }
  layout.width = static_cast<std::uint32_t>(h.biWidth);
  layout.rows = picture.absHeight();
  layout.rowBytes = DibRowBytes(layout.width, h.biBitCount);
  layout.imageBytes = layout.rowBytes * layout.rows;
  layout.colorEntries = StandardColorEntries(h.biBitCount);
  // Failing this last check still leaves the layout filled in.
  return layout.imageBytes <= picture.pixels.size();
}

}  // namespace zel
