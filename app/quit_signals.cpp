/*
 * SIGTERM and SIGINT handlers only set a sig_atomic_t flag, and QuitSignalReceived reads that flag
 * later, outside the handler.
 */
#include "app/quit_signals.h"

#include <csignal>

namespace zel::app {
namespace {

volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void OnQuitSignal(int) { quitSignalled = 1; }

}  // namespace

void InstallQuitSignalHandlers() {
  std::signal(SIGTERM, OnQuitSignal);
  std::signal(SIGINT, OnQuitSignal);
}

bool QuitSignalReceived() { return quitSignalled != 0; }

}  // namespace zel::app
