// The size and output options that `picture` and `resize` share:
//   --width N --height N --unit percent|dots --keep-aspect|--no-keep-aspect
//   --method nearest|bilinear|cubic --format jpeg|bmp --quality N --smoothing N
// They start at the job's start values. Unknown words and non-numbers are usage errors.
#pragma once

#include <memory>

#include "job/job_settings.h"

namespace CLI {
class App;
}

namespace zel::cli {

struct JobOptions {
  JobSettings settings;
  bool keepAspect = true;

  // The settings with the flags applied, once the command line is parsed.
  JobSettings Parsed() const;
};

// Adds the options to `command`; `withFormat` adds --format (the `picture` command takes the
// format from the output file's extension instead).
std::shared_ptr<JobOptions> AddJobOptions(CLI::App& command, bool withFormat);

}  // namespace zel::cli
