#include "job/output_path.h"

#include <cstdio>

namespace zel {

std::string MakeOutputPath(const JobSettings& settings, std::uint32_t savedCount,
                           std::size_t bufferSize) {
  std::string path = settings.outputDirectory + settings.baseFileName;
  // Unsigned arithmetic: the number wraps like the 32-bit counter it is.
  const std::uint32_t number = settings.startNumber + savedCount;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(number % 100000u));
  path += digits;
  path += settings.outputFormat == OutputFormat::kJpeg ? ".jpg" : ".bmp";
  platform::CutTo(path, bufferSize == 0 ? 0 : bufferSize - 1);
  return path;
}

}  // namespace zel
