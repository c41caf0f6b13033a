// What the main dialog refuses before a job starts, when a value typed into it would make the job
// write somewhere the user did not mean: an empty output folder (the root of the current drive),
// a picture or album file name that leaves the output folder, an album name the open dialog
// would not list.
#pragma once

#include <optional>

#include "gui/message_box.h"
#include "job/job_settings.h"

namespace zel::app {

// The box that says why `settings` cannot start a job; nullopt when they can.
std::optional<gui::Notice> SettingsRefusal(const JobSettings& settings);

}  // namespace zel::app
