#include "job/picture_pipeline.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "imageproc/dib_convert.h"
#include "imageproc/resample.h"
#include "imageproc/transform.h"
#include "job/job_texts.h"
#include "job/picture_road.h"
#include "job/streamed_picture.h"
#include "job/target_size.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel {
namespace {

// `picture` is 24 bits, in either row order. `output` becomes a 24-bit picture of the target size:
// the picture's own rows when the size does not change (they leave `picture`), else a new one
// stored lowest line first, resampled by the settings' method. A stop inside the resampler leaves
// the output incomplete; the caller knows from its own stop request. The failure, with `output`
// empty, when there is no output.
std::optional<PictureFailure> ResizeToTarget(const JobSettings& settings, DibImage& picture,
                                             DibImage& output, ProgressCallback progress,
                                             std::intptr_t userData) {
  output = DibImage{};
  const std::uint32_t width = static_cast<std::uint32_t>(picture.Width());
  const std::uint32_t height = picture.AbsHeight();
  const TargetSize target = ComputeTargetSize(settings, width, height);
  if (!UsableTargetSize(target)) return PictureFailure::kUnusableSize;
  if (target.width == width && target.height == height) {
    // The picture's own rows are the output, in the order they lie; only the header is the
    // output's own, as a resized picture's would be.
    output.header = DibBlock::Allocate(sizeof(BitmapInfoHeader));
    if (output.header.empty()) return PictureFailure::kOutOfMemory;
    output.Info() = BitmapInfoHeader{};
    output.Info().biWidth = picture.Width();
    output.Info().biHeight = picture.Info().biHeight;
    output.Info().biBitCount = 24;
    output.Info().biSizeImage = static_cast<std::uint32_t>(height * picture.RowBytes());
    output.pixels = std::move(picture.pixels);
    return std::nullopt;
  }
  output = MakeDib(static_cast<std::int32_t>(target.width),
                   static_cast<std::int32_t>(target.height), 24, 0);
  if (output.IsEmpty()) return PictureFailure::kOutOfMemory;
  output.Info().biSizeImage = static_cast<std::uint32_t>(output.pixels.size());

  // Both sides are 24 bits and the sizes usable, so only the engine's working memory can fail
  // here; the output would otherwise be written black.
  if (!ResampleDib(picture.Info(), picture.pixels.data(), output.Info(), output.pixels.data(),
                   settings.resizeMethod, progress, userData)) {
    output = DibImage{};
    return PictureFailure::kOutOfMemory;
  }
  return std::nullopt;
}

// True for a picture of 8 bits or fewer whose colour table holds only grey levels: a grey
// profile describes it.
bool IsGreyPicture(const DibImage& picture) {
  if (picture.IsEmpty() || picture.Info().biBitCount > 8 ||
      picture.Info().biSize > picture.header.size()) {
    return false;
  }
  const RgbQuad* table = picture.ColorTable();
  const std::size_t entries =
      std::min<std::size_t>((picture.header.size() - picture.Info().biSize) / sizeof(RgbQuad),
                            std::size_t{1} << picture.Info().biBitCount);
  for (std::size_t i = 0; i < entries; ++i) {
    if (table[i].red != table[i].green || table[i].green != table[i].blue) return false;
  }
  return entries > 0;
}

// The picture loaded whole, turned and resized in memory, then written.
class WholePictureRoad final : public PictureRoad {
 public:
  WholePictureRoad(JobProgress& progress, const JobSettings& settings, std::string_view sourcePath,
                   int transformCode, std::string_view caption, const OutputNamer& outputPath)
      : progress_(progress),
        settings_(settings),
        sourcePath_(sourcePath),
        albumCode_(transformCode),
        caption_(caption),
        outputPath_(outputPath) {}

  bool Load(PictureOutcome& outcome) override {
    metadata_ = MetadataRequest(settings_);
    outcome.loadResult =
        LoadDibFile(sourcePath_, &JobProgress::GuiProgress, progress_.UserData(), picture_,
                    settings_.maxPixels, ReadsMetadata(settings_) ? &metadata_ : nullptr);
    outcome.damaged = IsDamaged(outcome.loadResult);
    if (!IsLoaded(outcome.loadResult)) {
      if (outcome.loadResult != LoadResult::kCancelled) outcome.failure = PictureFailure::kNotRead;
      return false;
    }
    code_ = EffectiveTransformCode(settings_, metadata_, albumCode_, outcome.ignoredMetadata);
    greySource_ = IsGreyPicture(picture_);
    return true;
  }

  int TransformCode() const override { return code_; }

  bool Transform(PictureOutcome& outcome) override {
    if (!ConvertDibTo24(picture_)) {
      outcome.failure = PictureFailure::kNotTransformed;
      return false;
    }
    // The picture is 24 bits now, which every code takes: only memory for the turn can be
    // missing. Written unturned, it would be listed as turned already.
    if (!ApplyTransformCode(picture_, code_, &JobProgress::GuiProgress, progress_.UserData())) {
      outcome.failure = PictureFailure::kOutOfMemory;
      return false;
    }
    return true;
  }

  bool Resize(PictureOutcome& outcome) override {
    OutputColours colours =
        ChooseOutputColours(settings_, metadata_, greySource_, outcome.ignoredMetadata);
    // Every later stage works on 24 bits; pictures that were turned are 24 bits already.
    if (!ConvertDibTo24(picture_)) {
      outcome.failure = PictureFailure::kNotTransformed;
      return false;
    }
    // A stop inside the resampler leaves the output incomplete; the save step then refuses to
    // run.
    outcome.failure = ResizeToTarget(settings_, picture_, output_, &JobProgress::GuiProgress,
                                     progress_.UserData());
    picture_ = DibImage{};  // the source is not needed for writing
    if (outcome.failure) return false;
    if (colours.toSrgb) ConvertRows(*colours.toSrgb, output_);
    if (settings_.outputFormat == OutputFormat::kJpeg) {
      markers_ = OutputMarkers(settings_, metadata_, albumCode_, caption_,
                               static_cast<std::uint32_t>(output_.Width()), output_.AbsHeight(),
                               colours.profile, outcome.ignoredMetadata);
    }
    return true;
  }

  bool Save(PictureOutcome& outcome) override {
    outcome.outputPath = outputPath_();
    outcome.write =
        WritePictureFile(settings_.outputFormat, outcome.outputPath, &JobProgress::GuiProgress,
                         progress_.UserData(), output_, WriteOptionsOf(settings_), markers_);
    if (outcome.write == WriteResult::kWritten) return true;
    // The writer left the name as it was: the next picture takes it.
    outcome.failure = PictureFailure::kNotWritten;
    return false;
  }

 private:
  JobProgress& progress_;
  const JobSettings& settings_;
  std::string_view sourcePath_;
  int albumCode_;
  std::string_view caption_;
  const OutputNamer& outputPath_;
  DibImage picture_;
  jpeg::SourceMetadata metadata_;
  bool greySource_ = false;  // read as grey levels, before any step made it colour
  int code_ = kTransformNone;
  DibImage output_;
  std::vector<jpeg::Marker> markers_;
};

}  // namespace

PictureOutcome ProducePicture(JobProgress& progress, const JobSettings& settings,
                              std::string_view sourcePath, int transformCode,
                              std::string_view caption, const OutputNamer& outputPath) {
  PictureOutcome outcome;
  if (progress.ShowStep(job_text::kStepLoad) == 1) return outcome;
  std::unique_ptr<PictureRoad> road =
      OpenStreamedRoad(progress, settings, sourcePath, transformCode, caption, outputPath);
  if (!road) {
    road = std::make_unique<WholePictureRoad>(progress, settings, sourcePath, transformCode,
                                              caption, outputPath);
  }
  // Each step's text shows before its work; a stop request seen there ends the picture.
  const auto shown = [&](std::string_view text) { return progress.ShowStep(text) != 1; };
  outcome.written = road->Load(outcome) &&
                    (road->TransformCode() == kTransformNone ||
                     (shown(job_text::kStepTransform) && road->Transform(outcome))) &&
                    shown(job_text::kStepResize) && road->Resize(outcome) &&
                    shown(job_text::kStepSave) && road->Save(outcome);
  // A picture given up for a stop request is not reported as failed.
  if (progress.StopRequested()) outcome.failure.reset();
  return outcome;
}

}  // namespace zel
