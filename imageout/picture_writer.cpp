#include "imageout/picture_writer.h"

#include <cstring>

#include "imageout/bmp_writer.h"
#include "imageout/jpeg_writer.h"
#include "platform/program_path.h"

namespace zel {
namespace {

// The header block is copied whole (its colour table included), the pixel block as far as the
// rows reach.
bool CopyPicture(const DibImage& picture, const DibLayout& layout, DibImage& copy) {
  copy.header = DibBlock::Allocate(picture.header.size());
  copy.pixels = DibBlock::Allocate(static_cast<std::size_t>(layout.imageBytes));
  if (copy.IsEmpty()) return false;
  std::memcpy(copy.header.data(), picture.header.data(), picture.header.size());
  std::memcpy(copy.pixels.data(), picture.pixels.data(), layout.imageBytes);
  return true;
}

}  // namespace

WriteOutcome WritePictureFile(OutputFormat format, std::string_view path, ProgressCallback progress,
                              std::intptr_t userData, const DibImage& picture,
                              const JpegWriteOptions& jpeg, std::span<const jpeg::Marker> markers) {
  const std::optional<DibLayout> layout = LayoutOf(picture);
  if (!layout) return WriteResult::kUnsupportedPicture;
  DibImage copy;
  if (!CopyPicture(picture, *layout, copy)) return WriteResult::kOutOfMemory;
  switch (format) {
    case OutputFormat::kJpeg:
      return WriteJpegFile(path, jpeg, progress, userData, copy, markers);
    case OutputFormat::kBmp:
      return WriteBmpFile(path, progress, userData, copy);
  }
  return WriteResult::kUnsupportedPicture;
}

}  // namespace zel
