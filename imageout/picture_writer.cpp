#include "imageout/picture_writer.h"

#include "imageout/bmp_writer.h"
#include "imageout/jpeg_writer.h"

namespace zel {

WriteOutcome WritePictureFile(OutputFormat format, std::string_view path, ProgressCallback progress,
                              std::intptr_t userData, const DibImage& picture,
                              const JpegWriteOptions& jpeg, std::span<const jpeg::Marker> markers) {
  switch (format) {
    case OutputFormat::kJpeg:
      return WriteJpegFile(path, jpeg, progress, userData, picture, markers);
    case OutputFormat::kBmp:
      return WriteBmpFile(path, progress, userData, picture);
  }
  return WriteResult::kUnsupportedPicture;
}

}  // namespace zel
