#include "job/streamed_picture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "imagein/jpeg_reader.h"
#include "imagein/reader_choice.h"
#include "imageout/picture_writer.h"
#include "imageproc/resample.h"
#include "imageproc/transform.h"
#include "job/job_texts.h"
#include "job/target_size.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel {
namespace {

// How the codes that turn no quarter turn act on the lines as they are decoded.
struct RowWiseTurn {
  bool mirrored;    // each line is reversed, pixel by pixel
  bool upsideDown;  // the first line decoded is the lowest line of the turned picture
};

std::optional<RowWiseTurn> RowWise(int code) {
  switch (code) {
    case kTransformNone:
      return RowWiseTurn{false, false};
    case kTransformMirror:
      return RowWiseTurn{true, false};
    case kTransformFlip:
      return RowWiseTurn{false, true};
    case kTransformHalfTurn:
      return RowWiseTurn{true, true};
    default:
      return std::nullopt;
  }
}

void Mirror(std::uint8_t* line, std::uint32_t width) {
  std::uint8_t* left = line;
  std::uint8_t* right = line + 3 * static_cast<std::size_t>(width - 1);
  for (; left < right; left += 3, right -= 3) std::swap_ranges(left, left + 3, right);
}

// The decoder's lines as the resampler takes them: 24 bits, turned. Lines read and any failure
// are counted, so that the rest of the stream can be read after the last row.
class LineFeed {
 public:
  LineFeed(JpegRowReader& reader, const RowWiseTurn& turn)
      : reader_(reader), turn_(turn), grey_(reader.Components() == 1 ? reader.Width() : 0) {}

  bool Next(std::uint8_t* line) {
    ++read_;
    if (grey_.empty()) {
      if (!reader_.ReadLine(line)) return false;
    } else {
      if (!reader_.ReadLine(grey_.data())) return false;
      for (std::size_t x = 0; x < grey_.size(); ++x) {
        std::memset(line + 3 * x, grey_[x], 3);
      }
    }
    if (turn_.mirrored) Mirror(line, reader_.Width());
    return true;
  }

  // Reads the lines no row needed, then the end of the stream: the picture is damaged or whole
  // as the whole picture's road would have found it.
  LoadResult Finish() {
    std::vector<std::uint8_t> spare(3 * static_cast<std::size_t>(reader_.Width()));
    for (; read_ < reader_.Height(); ++read_) {
      if (!reader_.ReadLine(spare.data())) return LoadResult::kDecoderFailure;
    }
    return reader_.Finish();
  }

 private:
  JpegRowReader& reader_;
  RowWiseTurn turn_;
  std::vector<std::uint8_t> grey_;
  std::uint32_t read_ = 0;
};

// Where the rows go: straight into a JPEG file when they come top line first, as the file stores
// them; otherwise into the output picture, written whole at the end.
class RowSink {
 public:
  RowSink(const JobSettings& settings, std::uint32_t width, std::uint32_t height, bool topFirst)
      : settings_(settings), width_(width), height_(height), topFirst_(topFirst) {}

  // Ready for rows; the failure otherwise, with the writer's answer in `outcome`.
  std::optional<PictureFailure> Begin(const std::string& path,
                                      std::span<const jpeg::Marker> markers,
                                      PictureOutcome& outcome) {
    markers_ = markers;
    if (settings_.outputFormat == OutputFormat::kJpeg && topFirst_) {
      PictureInfoRecord record;
      record.width = static_cast<std::int32_t>(width_);
      record.height = static_cast<std::int32_t>(height_);
      record.bitDepth = 24;
      outcome.write = writer_.Begin(path, Options(), record, markers);
      direct_ = true;
      if (outcome.write == WriteResult::kWritten) return std::nullopt;
      return PictureFailure::kNotWritten;
    }
    output_ = MakeDib(static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_), 24, 0);
    if (output_.IsEmpty()) return PictureFailure::kOutOfMemory;
    output_.Info().biSizeImage = static_cast<std::uint32_t>(output_.pixels.size());
    return std::nullopt;
  }

  bool Put(const std::uint8_t* row) {
    const std::uint32_t k = rows_++;
    if (direct_) return writer_.WriteRow(row);
    std::memcpy(output_.LineFromTop(topFirst_ ? k : height_ - 1 - k), row, 3 * width_);
    return true;
  }

  WriteOutcome Finish(const std::string& path, JobProgress& progress) {
    if (direct_) return writer_.Finish();
    return WritePictureFile(settings_.outputFormat, path, &JobProgress::GuiProgress,
                            progress.UserData(), output_, Options(), markers_);
  }

 private:
  JpegWriteOptions Options() const { return {settings_.jpegQuality, settings_.jpegSmoothing}; }

  const JobSettings& settings_;
  std::uint32_t width_, height_;
  bool topFirst_;
  bool direct_ = false;
  JpegRowWriter writer_;
  DibImage output_;
  std::span<const jpeg::Marker> markers_;
  std::uint32_t rows_ = 0;
};

// The picture's own size: every line goes out as it is, with the writer's report before each row.
StreamResult CopyLines(std::uint32_t width, std::uint32_t height, LineFeed& feed, RowSink& sink,
                       JobProgress& progress) {
  std::vector<std::uint8_t> line(3 * static_cast<std::size_t>(width));
  for (std::uint32_t k = 0; k < height; ++k) {
    if (JobProgress::GuiProgress(static_cast<int>(k), static_cast<int>(height),
                                 progress.UserData()) != 0) {
      return StreamResult::kStopped;
    }
    if (!feed.Next(line.data())) return StreamResult::kSourceFailed;
    if (!sink.Put(line.data())) return StreamResult::kSinkFailed;
  }
  return StreamResult::kDone;
}

}  // namespace

std::optional<PictureOutcome> StreamPicture(JobProgress& progress, const JobSettings& settings,
                                            std::string_view sourcePath, int transformCode,
                                            std::string_view caption,
                                            const OutputNamer& outputPath) {
  const auto dot = sourcePath.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  platform::File file = platform::File::Open(sourcePath, platform::OpenMode::Read);
  if (!file.IsOpen() || !file.Size()) return std::nullopt;
  FileByteSource source(file);
  if (ChooseReaders(sourcePath.substr(dot + 1), source).beforePlugins != PictureKind::kJpeg) {
    return std::nullopt;
  }
  JpegRowReader reader;
  jpeg::SourceMetadata metadata;
  if (reader.Open(source, settings.maxPixels, ReadsMetadata(settings) ? &metadata : nullptr) !=
      LoadResult::kLoaded) {
    return std::nullopt;
  }
  PictureOutcome outcome;
  const int code =
      EffectiveTransformCode(settings, metadata, transformCode, outcome.ignoredMetadata);
  const std::optional<RowWiseTurn> turn = RowWise(code);
  const std::uint32_t width = reader.Width();
  const std::uint32_t height = reader.Height();
  // The whole picture's road holds the source in 24 bits: one it could not hold goes that road.
  BitmapInfoHeader source24;
  source24.biWidth = static_cast<std::int32_t>(width);
  source24.biHeight = static_cast<std::int32_t>(height);
  source24.biBitCount = 24;
  if (!turn || !LayoutOf(source24)) return std::nullopt;

  // The steps show as on the whole picture's road; a stop at any of them ends the picture.
  const auto stopped = [&] {
    if (progress.StopRequested()) outcome.failure.reset();
    return outcome;
  };
  if (code != kTransformNone) progress.ShowStep(job_text::kStepTransform);
  if (progress.ShowStep(job_text::kStepResize) == 1) return stopped();
  const TargetSize target = ComputeTargetSize(settings, width, height);
  if (!UsableTargetSize(target)) {
    outcome.failure = PictureFailure::kUnusableSize;
    return stopped();
  }
  std::vector<jpeg::Marker> markers;
  if (settings.outputFormat == OutputFormat::kJpeg) {
    markers = OutputMarkers(settings, metadata, transformCode, caption, outcome.ignoredMetadata);
  }
  if (progress.ShowStep(job_text::kStepSave) == 1) return stopped();

  const std::string path = outputPath();
  const auto targetWidth = static_cast<std::uint32_t>(target.width);
  const auto targetHeight = static_cast<std::uint32_t>(target.height);
  RowSink sink(settings, targetWidth, targetHeight, !turn->upsideDown);
  outcome.outputPath = path;
  outcome.failure = sink.Begin(path, markers, outcome);
  if (outcome.failure) return stopped();

  LineFeed feed(reader, *turn);
  StreamResult result = StreamResult::kDone;
  if (targetWidth == width && targetHeight == height) {
    result = CopyLines(width, height, feed, sink, progress);
  } else {
    LineStream lines;
    lines.width = static_cast<std::int32_t>(width);
    lines.height = static_cast<std::int32_t>(height);
    lines.topFirst = !turn->upsideDown;
    lines.next = [&](std::uint8_t* line) { return feed.Next(line); };
    lines.put = [&](const std::uint8_t* row) { return sink.Put(row); };
    result = ResampleLines(lines, static_cast<std::int32_t>(targetWidth),
                           static_cast<std::int32_t>(targetHeight), settings.resizeMethod,
                           &JobProgress::GuiProgress, progress.UserData());
  }
  if (result == StreamResult::kDone) {
    outcome.loadResult = feed.Finish();
    if (!IsLoaded(outcome.loadResult)) result = StreamResult::kSourceFailed;
  }
  switch (result) {
    case StreamResult::kDone:
      break;
    case StreamResult::kSourceFailed:
      // Read no further than the whole picture's road would have: nothing is named.
      if (IsLoaded(outcome.loadResult)) outcome.loadResult = LoadResult::kDecoderFailure;
      outcome.failure = PictureFailure::kNotRead;
      outcome.outputPath.clear();
      return stopped();
    case StreamResult::kSinkFailed:
      outcome.write = sink.Finish(path, progress);
      outcome.failure = PictureFailure::kNotWritten;
      return stopped();
    case StreamResult::kStopped:
      outcome.write = WriteResult::kStopped;
      return stopped();
    case StreamResult::kNoMemory:
    case StreamResult::kRefused:
      outcome.failure = PictureFailure::kOutOfMemory;
      return stopped();
  }
  outcome.damaged = outcome.loadResult == LoadResult::kLoadedCutShort;
  outcome.write = sink.Finish(path, progress);
  outcome.written = outcome.write == WriteResult::kWritten;
  if (!outcome.written) outcome.failure = PictureFailure::kNotWritten;
  return stopped();
}

}  // namespace zel
