// The batch job: every picture of an album loaded, turned by its TransformCode, resized, written
// as a numbered JPEG or BMP file, and listed in a new Zel album beside them.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imagein/dib_image.h"
#include "job/job_progress.h"
#include "job/job_settings.h"
#include "job/job_ui.h"

namespace zel {

// Why a picture of the album was left out of the new album.
enum class PictureFailure {
  kNotRead,         // missing, no reader accepted it, or the reader failed
  kNotTransformed,  // it could not be brought to 24 bits for turning
  kUnusableSize,    // the target size is 0 or too large to make
  kNotWritten,      // the writer failed or was stopped; no file is left behind
  kAlreadyListed,   // the new album lists the same output file already (written, not listed)
};

struct FailedPicture {
  std::uint32_t item = 0;  // index in the source album
  std::string path;        // the picture's path, CP932
  PictureFailure reason = PictureFailure::kNotRead;
  int loaderError = 0;  // LoaderError for kNotRead
};

// What a job did, for the user's summary.
struct JobSummary {
  std::uint32_t pictures = 0;  // items of the source album
  std::uint32_t saved = 0;     // pictures written and counted
  bool stopped = false;        // the stop button or a quit request ended it early
  bool albumWritten = false;   // the new Zel file was written
  std::string albumPath;       // where it goes, CP932
  std::vector<FailedPicture> failures;
};

// Runs the job on `album` with `settings`. 1 when the job ran (also when it was stopped), 0 when
// it did nothing: an empty album, or No to one of the two overwrite questions, which come before
// anything is written. `stopRequest` is the application's stop request: the job clears it when
// the progress display opens, and the UI sets it while it handles input. `summary`, when given,
// receives what happened to every picture.
int RunBatchJob(const JobSettings& settings, const ZelPictureDocument& album, JobUi& ui,
                std::atomic<bool>& stopRequest, JobSummary* summary = nullptr);

// The steps of one picture, each starting with its step text.
//
// Loads the picture; 0 when stopped before loading or the picture cannot be read.
int LoadStep(JobProgress& progress, std::string_view path, DibImage& picture);
// Turns the picture by its code (after converting it to 24 bits); 1 at once for code 0, 0 when
// the conversion fails.
int TransformStep(JobProgress& progress, DibImage& picture, int transformCode);
// The resized 24-bit picture, stored upward, in `output`: a 1:1 copy when the size does not
// change. 0 when stopped before it began, or, with `failure` set, when the picture cannot be
// brought to 24 bits or the target size is unusable.
int ResizeStep(JobProgress& progress, const JobSettings& settings, DibImage& picture,
               DibImage& output, std::optional<PictureFailure>& failure);
// Writes `output` under the name of `savedCount` into `outputPath`. 0 when stopped before it
// began; otherwise 1 with `written` telling whether the whole file was written (a file the
// writer left incomplete is removed).
int SaveStep(JobProgress& progress, const JobSettings& settings, std::uint32_t savedCount,
             const DibImage& output, std::string& outputPath, bool& written);

}  // namespace zel
