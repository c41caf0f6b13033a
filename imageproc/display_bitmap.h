// Pictures made ready for the screen, and the surface the core draws on.
//
// The core stays free of any toolkit: it hands the GUI a DisplayBitmap, whose bytes a QImage of
// Format_BGR888 takes as they are, and draws through the Canvas interface, which the GUI
// implements with a painter and the tests with an image in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "imagein/dib_image.h"
#include "imagein/progress.h"

namespace zel {

// 24 bits per pixel in the order blue, green, red; rows from the top line down, each padded to a
// multiple of 4 bytes. Empty (IsNull) when it could not be made.
class DisplayBitmap {
 public:
  DisplayBitmap() = default;

  bool IsNull() const { return pixels_.empty(); }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::size_t BytesPerLine() const { return bytesPerLine_; }
  const std::uint8_t* Bits() const { return pixels_.data(); }
  const std::uint8_t* Line(std::int32_t y) const { return Bits() + y * bytesPerLine_; }

 private:
  friend DisplayBitmap DibToBitmap(DibImage&& image);
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t bytesPerLine_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// The picture in display form, of any depth ConvertDibTo24 reads; the image's blocks are released
// either way. A null bitmap when the picture cannot be converted or the memory cannot be had.
DisplayBitmap DibToBitmap(DibImage&& image);

// The open-album dialog's preview: LoadDibPreview of `path`, except that a JPEG or PMP file the
// built-in reader failed on is not offered to the plug-ins, turned by `transformCode` (see
// transform.h), then DibToBitmap. A null bitmap on failure, also when the picture cannot be
// turned: shown unturned, it would pass for the picture as the album wants it.
[[nodiscard]] DisplayBitmap LoadPreviewBitmap(std::string_view path, ProgressCallback progress,
                                              std::intptr_t userData, int sizeLimit,
                                              int transformCode = 0);

// Lets a preview go before its owner does (the bitmap also frees itself). Always 1.
int DeletePreviewBitmap(DisplayBitmap& bitmap);

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A drawing surface in pixels, (0, 0) at its top-left corner.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Fills the rectangle from (x, y) to (x + width, y + height), right and lower edges excluded.
  virtual void FillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        Rgb colour) = 0;
  // Puts the bitmap one to one with its top-left corner at (x, y).
  virtual void PutBitmap(std::int32_t x, std::int32_t y, const DisplayBitmap& bitmap) = 0;
};

}  // namespace zel
