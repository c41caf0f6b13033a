#include "job/batch_job.h"

#include <memory>

#include "imagein/loader_dispatch.h"
#include "imagein/loader_error.h"
#include "imageout/jpeg_writer.h"
#include "imageout/picture_writer.h"
#include "imageproc/dib_convert.h"
#include "imageproc/transform.h"
#include "job/job_texts.h"
#include "job/output_path.h"
#include "job/resize_to_target.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel {
namespace {

std::string OutputFolder(const JobSettings& settings) {
  std::string folder = settings.outputDirectory;
  platform::EnsureTrailingSeparator(folder);
  return folder;
}

// The new album's file: the output folder and the album's file name, within one path buffer.
std::string AlbumPathOf(const JobSettings& settings) {
  std::string path = OutputFolder(settings) + settings.outputAlbumFileName;
  platform::CutTo(path, platform::kMaxPath - 1);
  return path;
}

// Every name the job could write is tested before anything is written; No leaves all as it was.
bool MayOverwrite(const JobSettings& settings, std::uint32_t count, std::string_view albumPath,
                  JobUi& ui) {
  bool outputExists = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (platform::PathExists(MakeOutputPath(settings, i))) outputExists = true;
  }
  if (outputExists &&
      !ui.AskYesNo(job_text::kAskOverwriteOutput, job_text::kCaptionExistSameFile)) {
    return false;
  }
  if (platform::PathExists(albumPath) &&
      !ui.AskYesNo(job_text::kAskOverwriteAlbum, job_text::kCaptionExistSameZelFile)) {
    return false;
  }
  return true;
}

// Closes the progress display however the job ends.
class ProgressDisplay {
 public:
  explicit ProgressDisplay(JobUi& ui) : ui_(ui) { ui_.OpenProgress(job_text::kProgressStarting); }
  ~ProgressDisplay() { ui_.CloseProgress(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

 private:
  JobUi& ui_;
};

}  // namespace

int LoadStep(JobProgress& progress, std::string_view path, DibImage& picture) {
  if (progress.ShowStep(job_text::kStepLoad) == 1) return 0;
  return LoadDibFile(path, &JobProgress::GuiProgress, progress.UserData(), picture);
}

int TransformStep(JobProgress& progress, DibImage& picture, int transformCode) {
  if (transformCode == kTransformNone) return 1;
  // The routines below see a stop request through the progress function.
  progress.ShowStep(job_text::kStepTransform);
  if (!ConvertDibTo24(picture)) return 0;
  ApplyTransformCode(picture, transformCode, &JobProgress::GuiProgress, progress.UserData());
  return 1;
}

int ResizeStep(JobProgress& progress, const JobSettings& settings, DibImage& picture,
               DibImage& output, std::optional<PictureFailure>& failure) {
  if (progress.ShowStep(job_text::kStepResize) == 1) return 0;
  // Every later stage works on 24 bits; pictures that were turned are 24 bits already.
  if (!ConvertDibTo24(picture)) {
    failure = PictureFailure::kNotTransformed;
    return 0;
  }
  // A stop inside the resampler leaves the output incomplete; the save step then refuses to run.
  if (!ResizeToTarget(settings, picture, output, &JobProgress::GuiProgress, progress.UserData())) {
    failure = PictureFailure::kUnusableSize;
    return 0;
  }
  return 1;
}

int SaveStep(JobProgress& progress, const JobSettings& settings, std::uint32_t savedCount,
             const DibImage& output, std::string& outputPath, bool& written) {
  written = false;
  if (progress.ShowStep(job_text::kStepSave) == 1) return 0;
  const std::string folder = OutputFolder(settings);
  // When the folder cannot be made the writer fails, and the picture is reported as not written.
  if (!platform::IsExistingDirectory(folder)) platform::CreateDirectoryChain(folder);
  outputPath = MakeOutputPath(settings, savedCount);

  const bool jpeg = settings.outputFormat == kOutputFormatJpeg;
  if (jpeg) SetJpegWriteOptions(settings.jpegQuality, settings.jpegSmoothing);
  const bool existed = platform::PathExists(outputPath);
  written = WritePictureFile(jpeg ? "JPG" : "BMP", outputPath, &JobProgress::GuiProgress,
                             progress.UserData(), output) == 1;
  // A file the writer gave up on (a full disk, the stop button) would be a broken picture under
  // an output name: it goes, and the name is used by the next picture. A file that was there
  // before stays: the writer may have failed before touching it.
  if (!written && !existed) platform::DeleteFile(outputPath);
  return 1;
}

namespace {

// Takes picture `item` through the four steps; true when it was written to `outputPath`.
// A picture given up for a stop request is not reported as failed.
bool ProducePicture(JobProgress& progress, const JobSettings& settings,
                    const ZelPictureDocument& album, std::uint32_t item, std::uint32_t savedCount,
                    std::string& outputPath, JobSummary& report) {
  const std::string path(album.GetItemPath(item).value_or(""));
  const auto fail = [&](PictureFailure reason, int loaderError = 0) {
    if (!progress.StopRequested()) report.failures.push_back({item, path, reason, loaderError});
    return false;
  };
  DibImage picture;
  if (!LoadStep(progress, path, picture)) {
    if (GetLoaderError() == kLoaderCancelled) return false;
    return fail(PictureFailure::kNotRead, GetLoaderError());
  }
  if (!TransformStep(progress, picture, album.GetTransformCode(item))) {
    return fail(PictureFailure::kNotTransformed);
  }
  DibImage output;
  std::optional<PictureFailure> failure;
  if (!ResizeStep(progress, settings, picture, output, failure)) {
    return failure ? fail(*failure) : false;
  }
  picture = DibImage{};  // the source is not needed for writing
  bool written = false;
  if (!SaveStep(progress, settings, savedCount, output, outputPath, written)) return false;
  return written ? true : fail(PictureFailure::kNotWritten);
}

}  // namespace

int RunBatchJob(const JobSettings& settings, const ZelPictureDocument& album, JobUi& ui,
                std::atomic<bool>& stopRequest, JobSummary* summary) {
  JobSummary local;
  JobSummary& report = summary ? *summary : local;
  report = JobSummary{};
  const std::uint32_t count = album.Count();
  report.pictures = count;
  if (count == 0) return 0;

  auto newAlbum = std::make_unique<ZelPictureDocument>();
  newAlbum->SetNotifier(&ui);
  newAlbum->CopyHeader(album);
  newAlbum->SetFileName(AlbumPathOf(settings));
  newAlbum->SetTitle(settings.outputAlbumTitle);
  report.albumPath = std::string(newAlbum->GetFileName());
  if (!MayOverwrite(settings, count, newAlbum->GetFileName(), ui)) return 0;

  JobProgress progress(ui, stopRequest);
  ProgressDisplay display(ui);
  stopRequest = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    progress.SetStepPrefix(i + 1, count);
    std::string outputPath;
    if (ProducePicture(progress, settings, album, i, report.saved, outputPath, report)) {
      ++report.saved;
      const std::uint32_t item = newAlbum->ImportItem(album, i);
      if (item == ZelDocument::kNoItem) {
        report.failures.push_back(
            {i, std::string(album.GetItemPath(i).value_or("")), PictureFailure::kAlreadyListed, 0});
      } else {
        // The written picture shows the turn already.
        newAlbum->SetItemPath(item, outputPath);
        newAlbum->ResetTransformCode(item);
        if (album.GetCoverIndex() == static_cast<std::int32_t>(i)) {
          newAlbum->SetCoverIndex(static_cast<std::int32_t>(item));
        }
      }
    }
    if (progress.StopRequested()) {
      report.stopped = true;
      break;
    }
  }
  if (newAlbum->Count() > 0) report.albumWritten = newAlbum->Save() == AlbumResult::kDone;
  newAlbum.reset();

  progress.ShowStep(job_text::kStepFinished);
  ui.HoldFinalStatus();
  return 1;
}

}  // namespace zel
