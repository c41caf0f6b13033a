// One picture brought to the job's target size: what the resize step of the batch job and the
// command line's `picture` command both do.
#pragma once

#include <cstdint>

#include "imagein/dib_image.h"
#include "imagein/progress.h"
#include "job/job_settings.h"

namespace zel {

// `picture` is 24 bits, in either row order. `output` becomes a new 24-bit picture of the target
// size (ComputeTargetSize), stored lowest line first: a 1:1 copy when the size does not change,
// else resampled by the settings' method with `progress`. A stop inside the resampler leaves the
// output incomplete; the caller knows from its own stop request. 0, with `output` empty, when the
// target size is 0 or too large to make.
int ResizeToTarget(const JobSettings& settings, const DibImage& picture, DibImage& output,
                   ProgressCallback progress, std::intptr_t userData);

}  // namespace zel
