/*
 * Turns a loaded picture into a DisplayBitmap: DibToBitmap takes the image over, brings it to 24
 * bits, then copies its rows top line first into one buffer. LoadPreviewBitmap loads, converts and
 * turns a picture before handing it to DibToBitmap.
 */
#include "imageproc/display_bitmap.h"

#include <cstring>
#include <new>

#include "imagein/loader_dispatch.h"
#include "imageproc/dib_convert.h"
#include "imageproc/transform.h"

namespace zel {

DisplayBitmap DibToBitmap(DibImage&& image) {
  DibImage picture = std::move(image);
  DisplayBitmap bitmap;
  if (picture.IsEmpty() || !ConvertDibTo24(picture)) return bitmap;
  const std::size_t bytesPerLine = picture.RowBytes();
  const std::uint32_t height = picture.AbsHeight();
  try {
    // A failed allocation leaves pixels_ empty, so the caller gets a null bitmap.
    bitmap.pixels_.resize(bytesPerLine * height);
  } catch (const std::bad_alloc&) {
    return bitmap;
  }
  for (std::uint32_t y = 0; y < height; ++y) {
    // LineFromTop hides the stored row order, so the rows land top-down whether the picture was
    // stored upward or downward.
    std::memcpy(bitmap.pixels_.data() + y * bytesPerLine, picture.LineFromTop(y), bytesPerLine);
  }
  // The sizes are set only after the copy, so any bitmap that failed keeps zero sizes.
  bitmap.width_ = picture.Width();
  bitmap.height_ = static_cast<std::int32_t>(height);
  bitmap.bytesPerLine_ = bytesPerLine;
  return bitmap;
}

DisplayBitmap LoadPreviewBitmap(std::string_view path, ProgressCallback progress,
                                std::intptr_t userData, int sizeLimit, int transformCode) {
  DibImage image;
  if (!IsLoaded(
          LoadDibPreview(path, progress, userData, image, sizeLimit, PreviewFallback::kNever))) {
    return {};
  }
  // Turned in 24 bits, which every turn takes.
  if (!ConvertDibTo24(image) || !ApplyTransformCode(image, transformCode)) return {};
  return DibToBitmap(std::move(image));
}

int DeletePreviewBitmap(DisplayBitmap& bitmap) {
  // Assigning a default bitmap releases the pixel buffer now.
  bitmap = DisplayBitmap{};
  return 1;
}

}  // namespace zel
