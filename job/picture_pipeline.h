// One picture through the job's steps: loaded, turned by its TransformCode (after its EXIF
// orientation, when asked), brought to the target size and written in the settings' format, with
// the metadata the settings ask to keep. The batch job runs it for every picture of an
// album, the command line's `picture` command for one. A JPEG, and a picture of a plug-in that
// hands rows over, is streamed from the decoder through the resampler to the writer
// (job/streamed_picture.h), with the same bytes, steps and failures as any other picture.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "imagein/load_result.h"
#include "imageout/write_result.h"
#include "job/job_progress.h"
#include "job/job_settings.h"
#include "job/output_metadata.h"

namespace zel {

// Why a picture was not written (or, for the job, not listed).
enum class PictureFailure {
  kNotRead,         // missing, no reader accepted it, or the reader failed (loadResult says why)
  kNotTransformed,  // it could not be brought to 24 bits for turning
  kUnusableSize,    // the target size is 0 or too large to make
  kOutOfMemory,     // no memory to turn it, or to resize it and hold the result
  kNotWritten,      // the writer failed or was stopped; no file is left behind
  kAlreadyListed,   // the new album lists the same output file already (written, not listed)
  kNotListed,       // written, but the new album could not take its path (written, not listed)
};

struct PictureOutcome {
  bool written = false;
  // Read from a damaged file (loadResult says how): the part it lacks is filled in by the
  // decoder, and the picture is written all the same.
  bool damaged = false;
  // Why the picture was not written; none when it was, or when a stop request ended it.
  std::optional<PictureFailure> failure;
  // Damaged metadata the options asked for: the picture is written without it.
  IgnoredMetadata ignoredMetadata;
  LoadResult loadResult = LoadResult::kLoaded;  // the loader's answer
  WriteOutcome write;                           // for kNotWritten: the writer's answer
  std::string outputPath;                       // the file written, or the one given up
};

// Names the file the picture goes to, asked once the picture is ready to be written (the job
// makes its output folder there).
using OutputNamer = std::function<std::string()>;

// Each step starts with its step text on `progress` and stops on its stop request. A file the
// writer began and did not finish is removed; a file that was there before is left alone.
// `caption` (CP932) is the album item's, for --caption-comment.
[[nodiscard]] PictureOutcome ProducePicture(JobProgress& progress, const JobSettings& settings,
                                            std::string_view sourcePath, int transformCode,
                                            std::string_view caption,
                                            const OutputNamer& outputPath);

}  // namespace zel
