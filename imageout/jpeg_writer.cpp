#include "imageout/jpeg_writer.h"

#include "codec/jpeg_codec.h"
#include "platform/host.h"

namespace zel {
namespace {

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

// Writes `height` rows, `rowAt(k)` giving row k from the top, asking `progress` before each.
template <typename RowAt>
WriteOutcome WriteRows(JpegRowWriter& writer, std::uint32_t height, RowAt rowAt,
                       ProgressCallback progress, std::intptr_t userData) {
  if (progress == nullptr) progress = NoProgress;
  for (std::uint32_t k = 0; k < height; ++k) {
    if (progress(static_cast<int>(k), static_cast<int>(height), userData) != 0) {
      return WriteResult::kStopped;  // the writer leaves the file unnamed
    }
    if (!writer.WriteRow(rowAt(k))) break;
  }
  return writer.Finish();
}

}  // namespace

// The codec's compressor and the file it writes. Every member that calls the codec arms its own
// recovery point, so that a codec error jumps back only into that member's frame, which holds
// nothing with a destructor.
struct JpegRowWriter::Encoder {
  jpeg::ErrorManager errors;
  jpeg_compress_struct cinfo{};
  FileDestination destination{};
  platform::ReplacementFile out;
  bool failed = false;

  Encoder() = default;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  // Also right for a compressor never created: the codec then has nothing to release.
  ~Encoder() { jpeg_destroy_compress(&cinfo); }

  bool Start(const JpegWriteOptions& options, const PictureInfoRecord& picture,
             std::span<const jpeg::Marker> markers) {
    cinfo.err = jpeg::InstallErrorManager(errors);
    if (setjmp(errors.recovery)) return false;
    jpeg_create_compress(&cinfo);
    destination.file = &out.file();
    destination.pub.init_destination = StartDestination;
    destination.pub.empty_output_buffer = EmptyDestination;
    destination.pub.term_destination = FinishDestination;
    cinfo.dest = &destination.pub;
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = picture.bitDepth / 8;
    // Colour rows go to the codec as they lie in memory, blue first.
    cinfo.in_color_space = picture.bitDepth == 24 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.smoothing_factor = options.smoothing;
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (const jpeg::Marker& marker : markers) {
      jpeg_write_marker(&cinfo, marker.code, marker.payload.data(),
                        static_cast<unsigned int>(marker.payload.size()));
    }
    return true;
  }

  // Kept out of line so that the caller's variables live outside the recovery point's frame.
  [[gnu::noinline]] bool Write(JSAMPROW row) {
    if (setjmp(errors.recovery)) return false;
    jpeg_write_scanlines(&cinfo, &row, 1);
    return true;
  }

  bool Complete() {
    if (setjmp(errors.recovery)) return false;
    jpeg_finish_compress(&cinfo);
    return true;
  }
};

JpegRowWriter::JpegRowWriter() = default;
JpegRowWriter::~JpegRowWriter() = default;

WriteOutcome JpegRowWriter::Begin(std::string_view path, const JpegWriteOptions& options,
                                  const PictureInfoRecord& picture,
                                  std::span<const jpeg::Marker> markers) {
  encoder_.reset();
  if (picture.bitDepth != 8 && picture.bitDepth != 24) return WriteResult::kUnsupportedPicture;
  if (picture.width < 1 || picture.height < 1) return WriteResult::kUnsupportedPicture;
  for (const jpeg::Marker& marker : markers) {
    if (marker.payload.size() > jpeg::kMaxMarkerPayload) return WriteResult::kUnsupportedPicture;
  }
  encoder_ = std::make_unique<Encoder>();
  encoder_->out = platform::ReplacementFile::Begin(path);
  if (!encoder_->out.IsOpen()) return {WriteResult::kCannotCreate, encoder_->out.LastError()};
  if (!encoder_->Start(options, picture, markers)) {
    encoder_->failed = true;
    return {WriteResult::kWriteFailed, encoder_->out.LastError()};
  }
  return WriteResult::kWritten;
}

bool JpegRowWriter::WriteRow(const std::uint8_t* row) {
  // The codec reads input rows without changing them; its interface is not const-qualified.
  if (!encoder_->failed) encoder_->failed = !encoder_->Write(const_cast<std::uint8_t*>(row));
  return !encoder_->failed;
}

WriteOutcome JpegRowWriter::Finish() {
  if (encoder_->failed || !encoder_->Complete() || !encoder_->out.Commit()) {
    encoder_->failed = true;
    return {WriteResult::kWriteFailed, encoder_->out.LastError()};
  }
  return WriteResult::kWritten;
}

WriteOutcome CompressJpegRows(std::string_view path, const JpegWriteOptions& options,
                              std::span<const std::uint8_t> pixels,
                              const PictureInfoRecord& picture, ProgressCallback progress,
                              std::intptr_t userData, std::span<const jpeg::Marker> markers) {
  // A width, height or depth the writer refuses gives rows no buffer can hold, or is refused by
  // Begin.
  const auto height = static_cast<std::uint32_t>(picture.height);
  const std::uint64_t stride = DibRowBytes(static_cast<std::uint32_t>(picture.width),
                                           static_cast<std::uint32_t>(picture.bitDepth));
  if (stride * height > pixels.size()) return WriteResult::kUnsupportedPicture;
  JpegRowWriter writer;
  const WriteOutcome begun = writer.Begin(path, options, picture, markers);
  if (begun != WriteResult::kWritten) return begun;
  return WriteRows(
      writer, height, [&](std::uint32_t k) { return pixels.data() + k * stride; }, progress,
      userData);
}

WriteOutcome WriteJpegFile(std::string_view path, const JpegWriteOptions& options,
                           ProgressCallback progress, std::intptr_t userData,
                           const DibImage& picture, std::span<const jpeg::Marker> markers) {
  const std::optional<DibLayout> layout = LayoutOf(picture);
  if (!layout) return WriteResult::kUnsupportedPicture;
  PictureInfoRecord record;
  record.width = picture.Width();
  record.height = static_cast<std::int32_t>(layout->rows);
  record.bitDepth = static_cast<std::int16_t>(picture.Info().biBitCount);
  JpegRowWriter writer;
  const WriteOutcome begun = writer.Begin(path, options, record, markers);
  if (begun != WriteResult::kWritten) return begun;
  // The codec wants the top line first, whichever way the rows are stored.
  return WriteRows(
      writer, layout->rows, [&](std::uint32_t k) { return picture.LineFromTop(k); }, progress,
      userData);
}

}  // namespace zel
