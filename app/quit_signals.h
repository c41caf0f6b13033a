// Requests to end the program that come from outside its windows: SIGTERM (the session or a
// service manager ending it) and SIGINT (Ctrl-C in the terminal that started it). A handler may
// do next to nothing, so it only sets a flag that the program looks at from its event loop.
#pragma once

namespace zel::app {

void InstallQuitSignalHandlers();
// True once a quit signal arrived.
bool QuitSignalReceived();

}  // namespace zel::app
