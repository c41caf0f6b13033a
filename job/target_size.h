// The size a picture is resized to, from the job's settings.
#pragma once

#include <cstdint>

#include "job/job_settings.h"

namespace zel {

struct TargetSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// Percent: X percent of the width and of the height (Y percent of the height when the aspect is
// not kept), divisions truncating. Dots: exactly X by Y, or, keeping the aspect, the picture
// fitted inside the X by Y box by the smaller of the two ratios (in double precision, truncated),
// which may enlarge as well as shrink. The products are computed without wrapping, so a huge
// setting gives a huge size rather than a small wrong one; UsableTargetSize tells whether a size
// can be made. With noEnlarge, neither side passes the picture's own (with the aspect kept, both
// sides grow together, so a picture that would be enlarged keeps its size).
TargetSize ComputeTargetSize(const JobSettings& settings, std::uint32_t width,
                             std::uint32_t height);

// True when neither side is 0 and a 24-bit picture of that size stays within the pixel-block
// limit of the image routines.
[[nodiscard]] bool UsableTargetSize(const TargetSize& size);

}  // namespace zel
