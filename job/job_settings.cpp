/*
 * Resets both records: the settings to their defaults, and the state to no album, item 0, and no
 * stop or quit request.
 */
#include "job/job_settings.h"

namespace zel {

void InitJobSettings(JobSettings& settings, AppState& state) {
  settings = JobSettings();
  state.albumPath.clear();
  state.albumFileName = 0;
  state.selectedItem = 0;
  state.cancelRequested = false;
  state.quitRequested = false;
}

}  // namespace zel
