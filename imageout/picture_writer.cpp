#include "imageout/picture_writer.h"

#include <cstring>

#include "imageout/bmp_writer.h"
#include "imageout/jpeg_writer.h"
#include "imageout/picture_layout.h"
#include "platform/program_path.h"

namespace zel {
namespace {

// The header block is copied whole (its colour table included), the pixel block as far as the
// rows reach.
bool CopyPicture(const DibImage& picture, const PictureLayout& layout, DibImage& copy) {
  copy.header = DibBlock::Allocate(picture.header.size());
  copy.pixels = DibBlock::Allocate(static_cast<std::size_t>(layout.imageBytes));
  if (copy.empty()) return false;
  std::memcpy(copy.header.data(), picture.header.data(), picture.header.size());
  std::memcpy(copy.pixels.data(), picture.pixels.data(), layout.imageBytes);
  return true;
}

}  // namespace

int WritePictureFile(std::string_view formatName, std::string_view path, ProgressCallback progress,
                     std::intptr_t userData, const DibImage& picture) {
  const bool jpeg = platform::EqualIgnoringAsciiCase(formatName, "JPG");
  const bool bmp = platform::EqualIgnoringAsciiCase(formatName, "BMP");
  PictureLayout layout;
  if ((!jpeg && !bmp) || !MeasurePicture(picture, layout)) return 0;
  DibImage copy;
  if (!CopyPicture(picture, layout, copy)) return 0;
  return jpeg ? WriteJpegFile(path, progress, userData, copy)
              : WriteBmpFile(path, progress, userData, copy);
}

}  // namespace zel
