// The texts of the batch job and of the album as the terminal shows them: in Japanese exactly as
// the desktop program shows them, in English otherwise.
#pragma once

#include <string>
#include <string_view>

#include "job/job_ui.h"

namespace zel::cli {

// One of the job's texts (job_texts.h) in the language of this run; other program text as it is.
std::string JobText(std::string_view jobText);

// The status line: the picture counter and the step.
std::string StatusLine(const JobStatus& status);

// An album's error message (album/notifier.h), without its caption.
std::string AlbumMessage(std::string_view text);

// The one overwrite question about what exists of a job's outputs, naming the files, without the
// answers: in Japanese the desktop program's questions whole, then the files.
std::string OverwriteQuestion(const ExistingOutputs& outputs);

}  // namespace zel::cli
