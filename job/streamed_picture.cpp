#include "job/streamed_picture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "imagein/jpeg_reader.h"
#include "imagein/plugin_rows.h"
#include "imagein/reader_choice.h"
#include "imageout/picture_writer.h"
#include "imageproc/resample.h"
#include "imageproc/resample_turned.h"
#include "imageproc/transform.h"
#include "job/output_metadata.h"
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

// Where the lines come from: the JPEG decoder or a plug-in, in 24 bits, top line first.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::uint32_t Width() const = 0;
  virtual std::uint32_t Height() const = 0;
  virtual bool ReadLine(std::uint8_t* line) = 0;
  // After the last line: the picture is damaged or whole as the whole picture's road would have
  // found it.
  virtual LoadResult Finish() = 0;
};

class JpegLines final : public LineSource {
 public:
  explicit JpegLines(JpegRowReader& reader)
      : reader_(reader), grey_(reader.Components() == 1 ? reader.Width() : 0) {}

  std::uint32_t Width() const override { return reader_.Width(); }
  std::uint32_t Height() const override { return reader_.Height(); }

  bool ReadLine(std::uint8_t* line) override {
    if (grey_.empty()) return reader_.ReadLine(line);
    if (!reader_.ReadLine(grey_.data())) return false;
    for (std::size_t x = 0; x < grey_.size(); ++x) std::memset(line + 3 * x, grey_[x], 3);
    return true;
  }

  LoadResult Finish() override { return reader_.Finish(); }

 private:
  JpegRowReader& reader_;
  std::vector<std::uint8_t> grey_;
};

// A plug-in has no end to check beyond its last line.
class PluginLines final : public LineSource {
 public:
  explicit PluginLines(PluginRowReader& reader) : reader_(reader) {}

  std::uint32_t Width() const override { return reader_.Width(); }
  std::uint32_t Height() const override { return reader_.Height(); }
  bool ReadLine(std::uint8_t* line) override { return reader_.ReadLine(line); }
  LoadResult Finish() override { return LoadResult::kLoaded; }

 private:
  PluginRowReader& reader_;
};

// The source's lines as the resampler takes them: turned. Lines read and any failure are
// counted, so that the rest of the source can be read after the last row.
class LineFeed {
 public:
  static constexpr std::uint32_t kLinesBetweenPolls = 16;

  LineFeed(LineSource& source, const RowWiseTurn& turn) : source_(source), turn_(turn) {}

  bool Next(std::uint8_t* line) {
    ++read_;
    if (!source_.ReadLine(line)) return false;
    if (turn_.mirrored) Mirror(line, source_.Width());
    return true;
  }

  // Reads the lines no row needed, then the end of the source: the picture is damaged or whole
  // as the whole picture's road would have found it. kCancelled on a stop request.
  LoadResult Finish(JobProgress& progress) {
    std::vector<std::uint8_t> spare(3 * static_cast<std::size_t>(source_.Width()));
    for (; read_ < source_.Height(); ++read_) {
      if (read_ % kLinesBetweenPolls == 0 && progress.Poll() != 0) return LoadResult::kCancelled;
      if (!source_.ReadLine(spare.data())) return LoadResult::kDecoderFailure;
    }
    return source_.Finish();
  }

 private:
  LineSource& source_;
  RowWiseTurn turn_;
  std::uint32_t read_ = 0;
};

// Where the rows go: straight into a JPEG file when they come top line first, as the file stores
// them; otherwise, or when the output is made whole, into the output picture, written at the end.
class RowSink {
 public:
  RowSink(const JobSettings& settings, std::uint32_t width, std::uint32_t height, bool topFirst,
          bool madeWhole, std::optional<colour::RowTransform> toSrgb)
      : settings_(settings),
        width_(width),
        height_(height),
        topFirst_(topFirst),
        madeWhole_(madeWhole),
        toSrgb_(std::move(toSrgb)) {}

  // Ready for rows; the failure otherwise, with the writer's answer in `write`.
  std::optional<PictureFailure> Begin(const std::string& path,
                                      std::span<const jpeg::Marker> markers, WriteOutcome& write) {
    markers_ = markers;
    if (settings_.outputFormat == OutputFormat::kJpeg && topFirst_ && !madeWhole_) {
      PictureInfoRecord record;
      record.width = static_cast<std::int32_t>(width_);
      record.height = static_cast<std::int32_t>(height_);
      record.bitDepth = 24;
      write = writer_.Begin(path, Options(), record, markers);
      direct_ = true;
      if (write == WriteResult::kWritten) return std::nullopt;
      return PictureFailure::kNotWritten;
    }
    output_ = MakeDib(static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_), 24, 0);
    if (output_.IsEmpty()) return PictureFailure::kOutOfMemory;
    output_.Info().biSizeImage = static_cast<std::uint32_t>(output_.pixels.size());
    return std::nullopt;
  }

  // The output picture's rows, lowest line first, for an output made whole.
  std::uint8_t* Pixels() { return output_.pixels.data(); }

  bool Put(const std::uint8_t* row) {
    const std::uint32_t k = rows_++;
    if (direct_) {
      if (!toSrgb_) return writer_.WriteRow(row);
      converted_.resize(3 * static_cast<std::size_t>(width_));
      toSrgb_->Convert(row, converted_.data(), width_);
      return writer_.WriteRow(converted_.data());
    }
    std::uint8_t* line = output_.LineFromTop(topFirst_ ? k : height_ - 1 - k);
    if (toSrgb_) {
      toSrgb_->Convert(row, line, width_);
    } else {
      std::memcpy(line, row, 3 * width_);
    }
    return true;
  }

  WriteOutcome Finish(const std::string& path, JobProgress& progress) {
    if (direct_) return writer_.Finish();
    // An output made a band of columns at a time is whole only now.
    if (madeWhole_ && toSrgb_) ConvertRows(*toSrgb_, output_);
    return WritePictureFile(settings_.outputFormat, path, &JobProgress::GuiProgress,
                            progress.UserData(), output_, WriteOptionsOf(settings_), markers_);
  }

 private:
  JpegWriteOptions Options() const { return {settings_.jpegQuality, settings_.jpegSmoothing}; }

  const JobSettings& settings_;
  std::uint32_t width_, height_;
  bool topFirst_;
  bool madeWhole_;
  bool direct_ = false;
  JpegRowWriter writer_;
  DibImage output_;
  std::span<const jpeg::Marker> markers_;
  std::uint32_t rows_ = 0;
  std::optional<colour::RowTransform> toSrgb_;  // the rows' colours into sRGB
  std::vector<std::uint8_t> converted_;         // a row converted on its way to the file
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

// Decoding, turning line by line, resampling and encoding all run in the load step, since a source
// that cannot be read must show no later step; the file written takes its name only in the save
// step. A failure that belongs to a later step (a size that cannot be made, no memory, a file
// that cannot be written) waits for its step once the rest of the source has been read: a source
// that then proves unreadable fails to load instead, as on the whole picture's road.
class StreamedRoad final : public PictureRoad {
 public:
  StreamedRoad(JobProgress& progress, const JobSettings& settings, std::string_view caption,
               int transformCode, const OutputNamer& outputPath, platform::File file)
      : progress_(progress),
        settings_(settings),
        caption_(caption),
        albumCode_(transformCode),
        outputPath_(outputPath),
        file_(std::move(file)),
        source_(file_) {}

  // False when the picture does not take this road; nothing shows then. `path` is the source's.
  bool Open(std::string_view path, std::string_view extension) {
    metadata_ = MetadataRequest(settings_);
    switch (ChooseReaders(extension, source_).beforePlugins) {
      case PictureKind::kJpeg:
        if (jpeg_.Open(source_, settings_.maxPixels,
                       ReadsMetadata(settings_) ? &metadata_ : nullptr) != LoadResult::kLoaded) {
          return false;
        }
        lines_ = std::make_unique<JpegLines>(jpeg_);
        greySource_ = jpeg_.Components() == 1;
        break;
      case PictureKind::kUnknown:
        if (!plugin_.Open(path, file_, settings_.maxPixels)) return false;
        if (ReadsMetadata(settings_)) metadata_.iccProfile = plugin_.Profile();
        lines_ = std::make_unique<PluginLines>(plugin_);
        greySource_ = plugin_.GreyLevels();
        break;
      default:
        return false;
    }
    code_ = EffectiveTransformCode(settings_, metadata_, albumCode_, loadIgnored_);
    // The whole picture's road holds the source in 24 bits: one it could not hold goes that road.
    BitmapInfoHeader source24;
    source24.biWidth = static_cast<std::int32_t>(lines_->Width());
    source24.biHeight = static_cast<std::int32_t>(lines_->Height());
    source24.biBitCount = 24;
    if (!LayoutOf(source24)) return false;
    if (const std::optional<RowWiseTurn> turn = RowWise(code_)) {
      turn_ = *turn;
      return true;
    }
    // A quarter turn is resampled a band of columns at a time; one that keeps the turned size
    // is only turned, which the whole picture's road does.
    quarterTurn_ = true;
    const TargetSize target = ComputeTargetSize(settings_, lines_->Height(), lines_->Width());
    return target.width != lines_->Height() || target.height != lines_->Width();
  }

  bool Load(PictureOutcome& outcome) override {
    LineFeed feed(*lines_, turn_);
    const StreamResult result = Stream(feed);
    if (result == StreamResult::kStopped) {
      outcome.loadResult = LoadResult::kCancelled;
      return false;
    }
    outcome.loadResult = result == StreamResult::kSourceFailed ? LoadResult::kDecoderFailure
                                                               : feed.Finish(progress_);
    if (!IsLoaded(outcome.loadResult)) {
      if (outcome.loadResult != LoadResult::kCancelled) outcome.failure = PictureFailure::kNotRead;
      return false;
    }
    outcome.damaged = IsDamaged(outcome.loadResult);
    outcome.ignoredMetadata.Add(loadIgnored_);
    return true;
  }

  int TransformCode() const override { return code_; }

  // The lines were turned as they were read.
  bool Transform(PictureOutcome&) override { return true; }

  bool Resize(PictureOutcome& outcome) override {
    if (later_ && !later_->atSave) {
      outcome.failure = later_->failure;
      return false;
    }
    outcome.ignoredMetadata.Add(markerIgnored_);
    return true;
  }

  bool Save(PictureOutcome& outcome) override {
    outcome.outputPath = path_;
    outcome.write = later_ ? later_->write : sink_->Finish(path_, progress_);
    if (outcome.write == WriteResult::kWritten) return true;
    outcome.failure = PictureFailure::kNotWritten;
    return false;
  }

 private:
  struct LaterFailure {
    bool atSave;  // else at the resize step
    PictureFailure failure;
    WriteOutcome write;  // for one at the save step: the writer's answer
  };

  // The source's lines through the resampler into the sink, as far as they go. A failure of a
  // later step is kept for it and answers kDone: the caller reads the rest of the source.
  StreamResult Stream(LineFeed& feed) {
    // The size of the picture once turned.
    const std::uint32_t width = quarterTurn_ ? lines_->Height() : lines_->Width();
    const std::uint32_t height = quarterTurn_ ? lines_->Width() : lines_->Height();
    const TargetSize target = ComputeTargetSize(settings_, width, height);
    if (!UsableTargetSize(target)) {
      later_ = LaterFailure{false, PictureFailure::kUnusableSize, {}};
      return StreamResult::kDone;
    }
    const auto targetWidth = static_cast<std::uint32_t>(target.width);
    const auto targetHeight = static_cast<std::uint32_t>(target.height);
    OutputColours colours =
        ChooseOutputColours(settings_, metadata_, greySource_, markerIgnored_);
    if (settings_.outputFormat == OutputFormat::kJpeg) {
      markers_ = OutputMarkers(settings_, metadata_, albumCode_, caption_, targetWidth,
                               targetHeight, colours.profile, markerIgnored_);
    }
    path_ = outputPath_();
    sink_.emplace(settings_, targetWidth, targetHeight, !turn_.upsideDown, quarterTurn_,
                  std::move(colours.toSrgb));
    WriteOutcome begun;
    if (const std::optional<PictureFailure> failure = sink_->Begin(path_, markers_, begun)) {
      later_ = LaterFailure{*failure == PictureFailure::kNotWritten, *failure, begun};
      return StreamResult::kDone;
    }

    LineStream lines;
    lines.width = static_cast<std::int32_t>(lines_->Width());
    lines.height = static_cast<std::int32_t>(lines_->Height());
    lines.topFirst = !turn_.upsideDown;
    lines.next = [&](std::uint8_t* line) { return feed.Next(line); };
    lines.put = [&](const std::uint8_t* row) { return sink_->Put(row); };
    StreamResult result = StreamResult::kDone;
    if (quarterTurn_) {
      result = ResampleTurnedLines(lines, code_, static_cast<std::int32_t>(targetWidth),
                                   static_cast<std::int32_t>(targetHeight), sink_->Pixels(),
                                   settings_.resizeMethod, &JobProgress::GuiProgress,
                                   progress_.UserData());
    } else if (targetWidth == width && targetHeight == height) {
      result = CopyLines(width, height, feed, *sink_, progress_);
    } else {
      result = ResampleLines(lines, static_cast<std::int32_t>(targetWidth),
                             static_cast<std::int32_t>(targetHeight), settings_.resizeMethod,
                             &JobProgress::GuiProgress, progress_.UserData());
    }
    switch (result) {
      case StreamResult::kSinkFailed:
        later_ = LaterFailure{true, PictureFailure::kNotWritten, sink_->Finish(path_, progress_)};
        return StreamResult::kDone;
      case StreamResult::kNoMemory:
      case StreamResult::kRefused:
        later_ = LaterFailure{false, PictureFailure::kOutOfMemory, {}};
        return StreamResult::kDone;
      default:
        return result;
    }
  }

  JobProgress& progress_;
  const JobSettings& settings_;
  std::string_view caption_;
  int albumCode_;
  const OutputNamer& outputPath_;
  platform::File file_;
  FileByteSource source_;
  JpegRowReader jpeg_;
  PluginRowReader plugin_;
  std::unique_ptr<LineSource> lines_;  // reading one of the two
  bool greySource_ = false;            // its lines are grey levels
  jpeg::SourceMetadata metadata_;
  int code_ = kTransformNone;
  RowWiseTurn turn_{};  // the lines as decoded, for a quarter turn
  bool quarterTurn_ = false;
  IgnoredMetadata loadIgnored_;    // found while reading: shown once the picture is read
  IgnoredMetadata markerIgnored_;  // found making the output's markers: shown once it is resized
  std::vector<jpeg::Marker> markers_;
  std::string path_;
  std::optional<RowSink> sink_;
  std::optional<LaterFailure> later_;
};

}  // namespace

std::unique_ptr<PictureRoad> OpenStreamedRoad(JobProgress& progress, const JobSettings& settings,
                                              std::string_view sourcePath, int transformCode,
                                              std::string_view caption,
                                              const OutputNamer& outputPath) {
  const auto dot = sourcePath.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  platform::File file = platform::File::Open(sourcePath, platform::OpenMode::Read);
  if (!file.IsOpen() || !file.Size()) return nullptr;
  auto road = std::make_unique<StreamedRoad>(progress, settings, caption, transformCode, outputPath,
                                             std::move(file));
  if (!road->Open(sourcePath, sourcePath.substr(dot + 1))) return nullptr;
  return road;
}

}  // namespace zel
