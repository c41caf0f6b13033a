#include "job/batch_job.h"

#include <memory>

#include "album/picture_lookup.h"
#include "job/job_progress.h"
#include "job/job_texts.h"
#include "job/output_path.h"
#include "job/parallel_pictures.h"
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
  ExistingOutputs outputs{{0, count, {}}, {}};
  std::string firstExisting;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string path = OutputPathOf(settings, i, i);
    if (!platform::PathExists(path)) continue;
    if (outputs.pictures.existing++ == 0) firstExisting = std::move(path);
  }
  outputs.pictures.example = firstExisting;
  if (platform::PathExists(albumPath)) outputs.album = albumPath;
  return (outputs.pictures.existing == 0 && outputs.album.empty()) || ui.AskOverwrite(outputs);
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

// Tells the user why the job does not start; nothing has been written.
int Refuse(JobSummary& report, JobUi& ui, JobRefusal refusal, std::string_view text) {
  report.refusal = refusal;
  ui.ShowError(job_text::kCaptionJobRefused, text);
  return 0;
}

// Adds what became of picture `i` to the report and, when it was written, lists it in the new
// album under its output path.
void RecordPicture(const ZelPictureDocument& album, std::uint32_t i, const std::string& path,
                   const PictureOutcome& outcome, ZelPictureDocument& newAlbum,
                   JobSummary& report) {
  if (outcome.failure) {
    report.failures.push_back({i, path, *outcome.failure, outcome.loadResult, outcome.write});
  }
  if (outcome.written && outcome.damaged) report.damaged.push_back({i, path, outcome.loadResult});
  if (outcome.written && outcome.ignoredMetadata.Any()) {
    report.withoutMetadata.push_back({i, path, outcome.ignoredMetadata});
  }
  if (!outcome.written) return;
  ++report.saved;
  const std::uint32_t item = newAlbum.ImportItem(album, i);
  if (item == ZelDocument::kNoItem) {
    report.failures.push_back(
        {i, path, PictureFailure::kAlreadyListed, outcome.loadResult, outcome.write});
  } else if (!newAlbum.SetItemPath(item, outcome.outputPath) ||
             !newAlbum.ResetTransformCode(item)) {
    // Listed under the source's path, or as still to be turned, it would be wrong: better
    // not listed at all. (The written picture shows the turn already.)
    static_cast<void>(newAlbum.RemoveItem(item));
    report.failures.push_back(
        {i, path, PictureFailure::kNotListed, outcome.loadResult, outcome.write});
  } else if (album.GetCoverIndex() == static_cast<std::int32_t>(i)) {
    newAlbum.SetCoverIndex(static_cast<std::int32_t>(item));
  }
}

}  // namespace

int RunBatchJob(const JobSettings& settings, const ZelPictureDocument& album, JobUi& ui,
                std::atomic<bool>& stopRequest, JobSummary* summary,
                const std::atomic<bool>* quitRequest) {
  JobSummary local;
  JobSummary& report = summary ? *summary : local;
  report = JobSummary{};
  const std::uint32_t count = album.Count();
  report.pictures = count;
  if (count == 0) {
    report.refusal = JobRefusal::kEmptyAlbum;
    return 0;
  }
  if (!OutputNumbersFit(settings, count)) {
    return Refuse(report, ui, JobRefusal::kNumbersPastLimit, job_text::kOutputNumbersPastLimit);
  }
  // From its first check to its album's save the job holds its output folder, so that no other
  // job writes there meanwhile. A folder that cannot be made or locked leaves the writes to fail
  // or succeed on their own.
  const std::string folder = OutputFolder(settings);
  if (!platform::IsExistingDirectory(folder)) {
    static_cast<void>(platform::CreateDirectoryChain(folder));
  }
  const platform::FolderLock folderLock = platform::FolderLock::Take(folder);
  if (folderLock.state() == platform::FolderLock::State::kBusy) {
    return Refuse(report, ui, JobRefusal::kFolderBusy, job_text::kOutputFolderBusy);
  }
  // Whatever the answer to the overwrite question, a picture is never replaced before it is read.
  report.picturesInTheWay = OutputsThatAreItems(settings, album);
  if (AlbumPathIsItem(AlbumPathOf(settings), album)) {
    report.picturesInTheWay.push_back(AlbumPathOf(settings));
  }
  if (!report.picturesInTheWay.empty()) {
    std::string text(job_text::kOutputIsSource);
    for (const std::string& name : report.picturesInTheWay) text += "\n" + name;
    return Refuse(report, ui, JobRefusal::kOutputIsPicture, text);
  }
  report.outputsHeld = OutputsHeldByOthers(settings, count, AlbumPathOf(settings));
  if (!report.outputsHeld.empty()) {
    std::string text(job_text::kOutputHeld);
    for (const HeldOutput& held : report.outputsHeld) text += "\n" + held.path;
    return Refuse(report, ui, JobRefusal::kOutputHeld, text);
  }

  auto newAlbum = std::make_unique<ZelPictureDocument>();
  newAlbum->SetNotifier(&ui);
  // A header that cannot be copied has been told through the notifier; the new album still lists
  // what is written, under its own title. A path that has no full form leaves it unnamed: its
  // save then fails, and the summary says that no album was written.
  static_cast<void>(newAlbum->CopyHeader(album));
  static_cast<void>(newAlbum->SetFileName(AlbumPathOf(settings)));
  newAlbum->SetTitle(settings.outputAlbumTitle);
  report.albumPath = std::string(newAlbum->GetFileName());
  if (!MayOverwrite(settings, count, newAlbum->GetFileName(), ui)) {
    report.refusal = JobRefusal::kDeclined;
    return 0;
  }

  JobProgress progress(ui, stopRequest, quitRequest);
  // Cleared before the display opens, so that a front end may set it again as it opens, for a
  // stop asked for before (Ctrl-C during the question).
  stopRequest = false;
  ProgressDisplay display(ui);
  const auto itemPath = [&](std::uint32_t i) { return LocateItemPicture(album, i); };
  const auto makeOneAtATime = [&] {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string path = itemPath(i);
      progress.SetStepPrefix(i + 1, count, path);
      const PictureOutcome outcome = ProducePicture(
          progress, settings, path, album.GetTransformCode(i), album.GetItemCaption(i).value_or(""),
          [&] { return OutputPathOf(settings, i, report.saved); });
      RecordPicture(album, i, path, outcome, *newAlbum, report);
      if (progress.StopRequested()) return true;
    }
    return false;
  };
  // Pictures made ahead of their turn are numbered here, in item order, exactly as one at a time.
  const auto numberMadePicture = [&](std::uint32_t i, MadePicture& made) {
    PictureOutcome& outcome = made.outcome;
    const std::string target = OutputPathOf(settings, i, report.saved);
    const auto placed =
        outcome.written ? made.file.PutInPlace(target) : platform::StagedFile::Placed::kDone;
    if (placed != platform::StagedFile::Placed::kDone) {
      outcome.written = false;
      outcome.failure = PictureFailure::kNotWritten;
      outcome.write = WriteOutcome(placed == platform::StagedFile::Placed::kNotCreated
                                       ? WriteResult::kCannotCreate
                                       : WriteResult::kWriteFailed,
                                   made.file.LastError());
    }
    if (!outcome.outputPath.empty()) outcome.outputPath = target;
    RecordPicture(album, i, itemPath(i), outcome, *newAlbum, report);
  };
  ParallelRun run = ParallelRun::kNotStarted;
  if (settings.jobs > 1) {
    run = MakePicturesInParallel(progress, settings, album, settings.jobs, stopRequest,
                                 numberMadePicture);
  }
  // Where no thread could be started for the pictures, this one makes them as a single job does.
  report.stopped =
      run == ParallelRun::kNotStarted ? makeOneAtATime() : run == ParallelRun::kStopped;
  if (newAlbum->Count() > 0) {
    report.albumSave = newAlbum->Save();
    report.albumWritten = report.albumSave == AlbumResult::kDone;
    report.albumSaveError = newAlbum->LastSaveError();
  }
  newAlbum.reset();

  progress.ShowStep(job_text::kStepFinished);
  ui.HoldFinalStatus();
  return 1;
}

}  // namespace zel
