#include "job/picture_pipeline.h"

#include <cstring>
#include <span>
#include <vector>

#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "imageproc/dib_convert.h"
#include "imageproc/resample.h"
#include "imageproc/transform.h"
#include "job/job_texts.h"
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

// The steps below answer false when the picture goes no further; `outcome` then says why, unless
// a stop request ended it.

// Goes on from the load step's text, which ProducePicture shows.
bool LoadStep(JobProgress& progress, const JobSettings& settings, std::string_view path,
              DibImage& picture, jpeg::SourceMetadata& metadata, PictureOutcome& outcome) {
  outcome.loadResult =
      LoadDibFile(path, &JobProgress::GuiProgress, progress.UserData(), picture, settings.maxPixels,
                  ReadsMetadata(settings) ? &metadata : nullptr);
  outcome.damaged = outcome.loadResult == LoadResult::kLoadedCutShort;
  if (IsLoaded(outcome.loadResult)) return true;
  if (outcome.loadResult != LoadResult::kCancelled) outcome.failure = PictureFailure::kNotRead;
  return false;
}

bool TransformStep(JobProgress& progress, DibImage& picture, int transformCode,
                   PictureOutcome& outcome) {
  if (transformCode == kTransformNone) return true;
  // The routines below see a stop request through the progress function.
  progress.ShowStep(job_text::kStepTransform);
  if (!ConvertDibTo24(picture)) {
    outcome.failure = PictureFailure::kNotTransformed;
    return false;
  }
  // The picture is 24 bits now, which every code takes: only memory for the turn can be missing.
  // Written unturned, it would be listed as turned already.
  if (!ApplyTransformCode(picture, transformCode, &JobProgress::GuiProgress, progress.UserData())) {
    outcome.failure = PictureFailure::kOutOfMemory;
    return false;
  }
  return true;
}

bool ResizeStep(JobProgress& progress, const JobSettings& settings, DibImage& picture,
                DibImage& output, PictureOutcome& outcome) {
  if (progress.ShowStep(job_text::kStepResize) == 1) return false;
  // Every later stage works on 24 bits; pictures that were turned are 24 bits already.
  if (!ConvertDibTo24(picture)) {
    outcome.failure = PictureFailure::kNotTransformed;
    return false;
  }
  // A stop inside the resampler leaves the output incomplete; the save step then refuses to run.
  outcome.failure =
      ResizeToTarget(settings, picture, output, &JobProgress::GuiProgress, progress.UserData());
  return !outcome.failure;
}

bool SaveStep(JobProgress& progress, const JobSettings& settings, const DibImage& output,
              std::span<const jpeg::Marker> markers, const OutputNamer& outputPath,
              PictureOutcome& outcome) {
  if (progress.ShowStep(job_text::kStepSave) == 1) return false;
  outcome.outputPath = outputPath();
  outcome.write = WritePictureFile(settings.outputFormat, outcome.outputPath,
                                   &JobProgress::GuiProgress, progress.UserData(), output,
                                   {settings.jpegQuality, settings.jpegSmoothing}, markers);
  if (outcome.write == WriteResult::kWritten) return true;
  // The writer left the name as it was: the next picture takes it.
  outcome.failure = PictureFailure::kNotWritten;
  return false;
}

}  // namespace

PictureOutcome ProducePicture(JobProgress& progress, const JobSettings& settings,
                              std::string_view sourcePath, int transformCode,
                              std::string_view caption, const OutputNamer& outputPath) {
  PictureOutcome outcome;
  if (progress.ShowStep(job_text::kStepLoad) == 1) return outcome;
  if (std::optional<PictureOutcome> streamed =
          StreamPicture(progress, settings, sourcePath, transformCode, caption, outputPath)) {
    return *streamed;
  }
  DibImage output;
  std::vector<jpeg::Marker> markers;
  {
    DibImage picture;  // the source is not needed for writing
    jpeg::SourceMetadata metadata;
    const auto turn = [&] {
      const int code =
          EffectiveTransformCode(settings, metadata, transformCode, outcome.ignoredMetadata);
      return TransformStep(progress, picture, code, outcome);
    };
    if (!LoadStep(progress, settings, sourcePath, picture, metadata, outcome) || !turn() ||
        !ResizeStep(progress, settings, picture, output, outcome)) {
      if (progress.StopRequested()) outcome.failure.reset();
      return outcome;
    }
    if (settings.outputFormat == OutputFormat::kJpeg) {
      markers = OutputMarkers(settings, metadata, transformCode, caption, outcome.ignoredMetadata);
    }
  }
  outcome.written = SaveStep(progress, settings, output, markers, outputPath, outcome);
  // A picture given up for a stop request is not reported as failed.
  if (progress.StopRequested()) outcome.failure.reset();
  return outcome;
}

}  // namespace zel
