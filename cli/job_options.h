// The size and output options that `picture` and `resize` share:
//   --width N --height N --unit percent|dots --keep-aspect|--no-keep-aspect --no-enlarge
//     (read as people give them: in dots one side alone sets the scale, in percent with the
//     aspect kept one number serves for both sides, and sizes that contradict are usage errors)
//   --method nearest|bilinear|cubic|lanczos3 --format jpeg|jpg|bmp|png|webp --quality 0-100
//   --smoothing 0-100 --png-compression 0-9 --lossless
//   --raw-preview (camera raw files by their embedded preview)
//   --max-megapixels N (pictures with more pixels are refused before they are read)
//   --auto-orient --keep-metadata [LIST] --strip --colour keep|srgb (job/output_metadata.h; the
//     profile follows --colour, a list without icc converts the colours to sRGB, and choices that
//     contradict each other are usage errors)
// They start at the job's start values, but for --smoothing, which starts at 0 (no blur). Unknown
// words, non-numbers and numbers out of range are usage errors, found before any work.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "job/job_settings.h"

namespace CLI {
class App;
}

namespace zel::cli {

struct JobOptions {
  JobSettings settings;
  bool keepAspect = true;
  std::uint64_t maxMegapixels = kDefaultMaxPixels / 1'000'000;
  std::string keepList;  // --keep-metadata's parts, as given
  bool strip = false;
  int colour = static_cast<int>(ColourHandling::kKeep);

  // The settings with the flags applied, once the command line is parsed.
  JobSettings Parsed() const;
};

// Adds the options to `command`; `withFormat` adds --format (the `picture` command takes the
// format from the output file's extension instead).
std::shared_ptr<JobOptions> AddJobOptions(CLI::App& command, bool withFormat);

}  // namespace zel::cli
