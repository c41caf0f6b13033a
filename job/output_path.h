// The names of the job's output pictures.
#pragma once

#include <cstdint>
#include <string>

#include "job/job_settings.h"
#include "platform/program_path.h"

namespace zel {

// The path of the output picture with the given saved count: outputDirectory + baseFileName + the
// last five digits of (startNumber + savedCount) + ".jpg" or ".bmp". Never fails; a result that
// does not fit in a buffer of `bufferSize` bytes with its zero is cut to bufferSize - 1 bytes, on
// a character boundary.
std::string MakeOutputPath(const JobSettings& settings, std::uint32_t savedCount,
                           std::size_t bufferSize = platform::kMaxPath);

}  // namespace zel
