#include "job/job_settings.h"

namespace zel {

void InitJobSettings(JobSettings& settings, AppState& state) {
  settings = JobSettings();
  state = AppState();
}

}  // namespace zel
