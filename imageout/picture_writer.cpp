/*
 * Maps an output format to its file name extension and sends a picture to that format's writer,
 * passing each writer only the options it uses.
 */
#include "imageout/picture_writer.h"

#include "imageout/bmp_writer.h"
#include "imageout/jpeg_writer.h"
#include "imageout/png_writer.h"
#include "imageout/webp_writer.h"

namespace zel {

std::string_view ExtensionOf(OutputFormat format) {
  switch (format) {
    case OutputFormat::kBmp:
      return "bmp";
    case OutputFormat::kPng:
      return "png";
    case OutputFormat::kWebp:
      return "webp";
    case OutputFormat::kJpeg:
      // JPEG falls through to the shared return, so a value outside the enumeration, such as one
      // cast from an int, also yields "jpg".
      break;
  }
  return "jpg";
}

WriteOutcome WritePictureFile(OutputFormat format, std::string_view path, ProgressCallback progress,
                              std::intptr_t userData, const DibImage& picture,
                              const PictureWriteOptions& options,
                              std::span<const jpeg::Marker> markers) {
  // JPEG takes quality and smoothing, PNG its compression level, WebP quality and the lossless
  // flag; BMP takes none.
  switch (format) {
    case OutputFormat::kJpeg:
      return WriteJpegFile(path, {options.quality, options.smoothing}, progress, userData, picture,
                           markers);
    case OutputFormat::kBmp:
      return WriteBmpFile(path, progress, userData, picture);
    case OutputFormat::kPng:
      return WritePngFile(path, options.pngCompression, progress, userData, picture);
    case OutputFormat::kWebp:
      return WriteWebpFile(path, {options.quality, options.webpLossless}, progress, userData,
                           picture);
  }
  // Only a format value outside the four named ones arrives here, and no writer is called.
  return WriteResult::kUnsupportedPicture;
}

}  // namespace zel
