// The pictures of an album made on several threads and handed over one by one in item order on
// the calling thread, so that whoever numbers and lists them does so exactly as a job that makes
// one picture at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "album/zel_document.h"
#include "job/job_progress.h"
#include "job/job_settings.h"
#include "job/picture_pipeline.h"
#include "platform/host.h"

namespace zel {

// A picture made before its turn. A written picture lies in `file`, under a temporary name in the
// folder of the output pictures, until it is given its number.
struct MadePicture {
  PictureOutcome outcome;
  platform::StagedFile file;
};

// Called on the calling thread for every picture handed over, in item order. What it leaves in
// `picture.file` is removed.
using PictureHandover = std::function<void(std::uint32_t item, MadePicture& picture)>;

enum class ParallelRun {
  kDone,        // every picture was handed over
  kStopped,     // a stop ended the run
  kNotStarted,  // not one thread could be started: nothing was made, shown or handed over
};

// Makes the pictures of `album` through ProducePicture on `jobs` threads, at most `jobs` pictures
// at once, no more together than the settings' memory budget allows (job/memory_budget.h), and at
// most 2 x `jobs` made ahead of the one handed over next. `progress` shows the
// steps of the picture next in turn, as a job of one picture at a time shows them, and is asked
// for the stop request, also while waiting. Once it answers stop, no picture starts and the one
// in turn and all after it are given up; after a picture handed over, its StopRequested ends the
// run. Nothing of a picture not handed over is left behind. An exception thrown while a picture
// is made ends the run and leaves this function.
[[nodiscard]] ParallelRun MakePicturesInParallel(JobProgress& progress, const JobSettings& settings,
                                                 const ZelPictureDocument& album,
                                                 std::uint32_t jobs,
                                                 const std::atomic<bool>& stopRequest,
                                                 const PictureHandover& handOver);

}  // namespace zel
