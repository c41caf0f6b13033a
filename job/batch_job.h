// The batch job: every picture of an album loaded, turned by its TransformCode, resized, written
// as a numbered JPEG or BMP file, and listed in a new Zel album beside them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "job/job_settings.h"
#include "job/job_ui.h"
#include "job/output_path.h"
#include "job/picture_pipeline.h"

namespace zel {

// Why a job did not start. Nothing was written.
enum class JobRefusal {
  kNone,
  kEmptyAlbum,
  kDeclined,          // No to an overwrite question
  kNumbersPastLimit,  // the output numbers would pass kLastOutputNumber
  kFolderBusy,        // another job is writing into the output folder
  kOutputIsPicture,   // output names are pictures of the album (picturesInTheWay)
  kOutputHeld,        // output names are folders, pipes, sockets or devices (outputsHeld)
};

struct FailedPicture {
  std::uint32_t item = 0;  // index in the source album
  std::string path;        // the picture's path, CP932
  PictureFailure reason = PictureFailure::kNotRead;
  LoadResult loadResult = LoadResult::kLoaded;  // the loader's answer, for kNotRead
  WriteOutcome write;                           // the writer's answer, for kNotWritten
};

// A picture written from a damaged file: the part it lacks was filled in by the decoder.
struct DamagedPicture {
  std::uint32_t item = 0;  // index in the source album
  std::string path;        // the picture's path, CP932
  LoadResult loadResult = LoadResult::kLoadedCutShort;  // how it is damaged
};

// A picture written without metadata the options asked for, because that metadata was damaged.
struct PictureWithoutMetadata {
  std::uint32_t item = 0;  // index in the source album
  std::string path;        // the picture's path, CP932
  IgnoredMetadata ignored;
};

// What a job did, for the user's summary.
struct JobSummary {
  std::uint32_t pictures = 0;                  // items of the source album
  std::uint32_t saved = 0;                     // pictures written and counted
  bool stopped = false;                        // the stop button or a quit request ended it early
  bool albumWritten = false;                   // the new Zel file was written
  AlbumResult albumSave = AlbumResult::kDone;  // how its save ended, when one was tried
  int albumSaveError = 0;                      // the system's error number behind a failed save
  std::string albumPath;                       // where it goes, CP932
  std::vector<FailedPicture> failures;
  std::vector<DamagedPicture> damaged;  // written, but from damaged files
  std::vector<PictureWithoutMetadata> withoutMetadata;
  JobRefusal refusal = JobRefusal::kNone;     // when the job did not start
  std::vector<std::string> picturesInTheWay;  // for kOutputIsPicture, CP932
  std::vector<HeldOutput> outputsHeld;        // for kOutputHeld
};

// Runs the job on `album` with `settings`. 1 when the job ran (also when it was stopped), 0 when
// it did not start, with summary.refusal saying why; every reason is found before anything is
// written, and those other than an empty album or a No are shown through ui.ShowError.
// `stopRequest` is the application's stop request: the job clears it as the progress display
// opens, and the front end sets it (the stop button, Ctrl-C) from any thread. `quitRequest`, when
// given, also stops the job and is never cleared by it. `summary`, when given, receives what
// happened to every picture.
[[nodiscard]] int RunBatchJob(const JobSettings& settings, const ZelPictureDocument& album,
                              JobUi& ui, std::atomic<bool>& stopRequest,
                              JobSummary* summary = nullptr,
                              const std::atomic<bool>* quitRequest = nullptr);

}  // namespace zel
