// The end of a job as the desktop program tells it, in a box after the progress window closes:
// how many pictures were written of how many and where, the new album, and every picture that
// failed with its reason. A job that wrote nothing says so as an error; a stopped job says it
// was stopped.
#pragma once

#include "gui/message_box.h"
#include "job/batch_job.h"
#include "job/job_settings.h"

namespace zel::app {

// The box shows this many pictures that failed or were written with a fault; the rest are in
// its details, which list them all.
inline constexpr int kPicturesShownInReport = 5;

gui::Notice JobReport(const JobSummary& summary, const JobSettings& settings);

}  // namespace zel::app
