#include "gui/listing_pump.h"

#include <QCoreApplication>

namespace zel::gui {
namespace {

std::function<bool()>& QuitPendingQuery() {
  static std::function<bool()> query;
  return query;
}

// One count for the whole program, so that listings that follow each other keep the rhythm.
int callsSincePump = 0;

}  // namespace

void SetQuitPendingQuery(std::function<bool()> query) { QuitPendingQuery() = std::move(query); }

bool PumpDuringListing() {
  if (callsSincePump <= 100) {
    ++callsSincePump;
    return false;
  }
  callsSincePump = 0;
  QCoreApplication::processEvents();
  return QuitPendingQuery() && QuitPendingQuery()();
}

}  // namespace zel::gui
