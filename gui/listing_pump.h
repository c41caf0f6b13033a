// Keeps windows painted while a long folder listing runs on the GUI thread.
#pragma once

#include <functional>

namespace zel::gui {

// The application tells the browser how to learn that it has been asked to quit (a session that
// ends, SIGTERM); without it no quit is ever pending.
void SetQuitPendingQuery(std::function<bool()> query);

// Called once per listed entry: every 102nd call dispatches the pending events. True when, after
// dispatching, a quit is pending, so that the listing stops.
bool PumpDuringListing();

}  // namespace zel::gui
