#include "imageout/jpeg_writer.h"

#include "codec/jpeg_codec.h"
#include "imageout/bmp_writer.h"
#include "platform/host.h"

namespace zel {
namespace {

struct RowSource {
  const std::uint8_t* pixels;
  std::uint64_t stride;
  std::uint32_t width;
  std::uint32_t height;
  int components;
};

// The codec's output goes to a File through this buffer; a failed write is a codec error.
struct FileDestination {
  jpeg_destination_mgr pub;  // first, so the codec's pointer to it is a pointer to the whole
  platform::File* file;
  JOCTET buffer[16384];
};

FileDestination& DestinationOf(j_compress_ptr cinfo) {
  return *reinterpret_cast<FileDestination*>(cinfo->dest);
}

void StartDestination(j_compress_ptr cinfo) {
  FileDestination& destination = DestinationOf(cinfo);
  destination.pub.next_output_byte = destination.buffer;
  destination.pub.free_in_buffer = sizeof destination.buffer;
}

boolean EmptyDestination(j_compress_ptr cinfo) {
  FileDestination& destination = DestinationOf(cinfo);
  if (!destination.file->Write(destination.buffer, sizeof destination.buffer)) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
  StartDestination(cinfo);
  return TRUE;
}

void FinishDestination(j_compress_ptr cinfo) {
  FileDestination& destination = DestinationOf(cinfo);
  const std::size_t used = sizeof destination.buffer - destination.pub.free_in_buffer;
  if (used > 0 && !destination.file->Write(destination.buffer, used)) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

// Only trivially destructible objects live here: a codec error jumps back into this frame.
WriteResult CompressToFile(platform::File& file, const JpegWriteOptions& options,
                           std::span<const jpeg::Marker> markers, const RowSource& source,
                           ProgressCallback progress, std::intptr_t userData) {
  jpeg::ErrorManager errors;
  jpeg_compress_struct cinfo{};
  cinfo.err = jpeg::InstallErrorManager(errors);
  if (setjmp(errors.recovery)) {
    jpeg_destroy_compress(&cinfo);
    return WriteResult::kWriteFailed;
  }
  jpeg_create_compress(&cinfo);
  FileDestination destination;
  destination.file = &file;
  destination.pub.init_destination = StartDestination;
  destination.pub.empty_output_buffer = EmptyDestination;
  destination.pub.term_destination = FinishDestination;
  cinfo.dest = &destination.pub;
  cinfo.image_width = source.width;
  cinfo.image_height = source.height;
  cinfo.input_components = source.components;
  // Colour rows go to the codec as they lie in the block, blue first.
  cinfo.in_color_space = source.components == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  cinfo.smoothing_factor = options.smoothing;
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (const jpeg::Marker& marker : markers) {
    jpeg_write_marker(&cinfo, marker.code, marker.payload.data(),
                      static_cast<unsigned int>(marker.payload.size()));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint32_t k = cinfo.next_scanline;
    // The codec reads input rows without changing them; its interface is not const-qualified.
    JSAMPROW row = const_cast<std::uint8_t*>(source.pixels + k * source.stride);
    if (progress(static_cast<int>(k), static_cast<int>(source.height), userData) != 0) {
      jpeg_destroy_compress(&cinfo);
      return WriteResult::kStopped;
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return WriteResult::kWritten;
}

}  // namespace

WriteOutcome CompressJpegRows(std::string_view path, const JpegWriteOptions& options,
                              std::span<const std::uint8_t> pixels,
                              const PictureInfoRecord& picture, ProgressCallback progress,
                              std::intptr_t userData, std::span<const jpeg::Marker> markers) {
  if (picture.bitDepth != 8 && picture.bitDepth != 24) return WriteResult::kUnsupportedPicture;
  if (picture.width < 1 || picture.height < 1) return WriteResult::kUnsupportedPicture;
  for (const jpeg::Marker& marker : markers) {
    if (marker.payload.size() > jpeg::kMaxMarkerPayload) return WriteResult::kUnsupportedPicture;
  }
  RowSource source{};
  source.pixels = pixels.data();
  source.width = static_cast<std::uint32_t>(picture.width);
  source.height = static_cast<std::uint32_t>(picture.height);
  source.components = picture.bitDepth / 8;
  source.stride = DibRowBytes(source.width, static_cast<std::uint32_t>(picture.bitDepth));
  if (source.stride * source.height > pixels.size()) return WriteResult::kUnsupportedPicture;

  platform::ReplacementFile out = platform::ReplacementFile::Begin(path);
  if (!out.IsOpen()) return {WriteResult::kCannotCreate, out.LastError()};
  WriteResult result = CompressToFile(out.file(), options, markers, source,
                                      progress ? progress : NoProgress, userData);
  if (result == WriteResult::kWritten && !out.Commit()) result = WriteResult::kWriteFailed;
  if (result == WriteResult::kWriteFailed) return {result, out.LastError()};
  return result;
}

WriteOutcome WriteJpegFile(std::string_view path, const JpegWriteOptions& options,
                           ProgressCallback progress, std::intptr_t userData, DibImage& privateCopy,
                           std::span<const jpeg::Marker> markers) {
  const std::optional<DibLayout> layout = LayoutOf(privateCopy);
  if (!layout) return WriteResult::kUnsupportedPicture;
  const BitmapInfoHeader& info = privateCopy.Info();
  if (info.biBitCount != 24 && info.biBitCount != 8) return WriteResult::kUnsupportedPicture;
  // The codec wants the top line first.
  if (info.biHeight > 0 && !ReverseRowOrder(privateCopy)) return WriteResult::kUnsupportedPicture;

  PictureInfoRecord picture;
  picture.width = info.biWidth;
  picture.height = static_cast<std::int32_t>(layout->rows);
  picture.bitDepth = static_cast<std::int16_t>(info.biBitCount);
  return CompressJpegRows(path, options, {privateCopy.pixels.data(), layout->imageBytes}, picture,
                          progress, userData, markers);
}

}  // namespace zel
