#include "job/job_progress.h"

#include "job/job_texts.h"
#include "platform/host.h"
#include "platform/program_path.h"

namespace zel {

void JobProgress::SetStepPrefix(std::uint32_t picture, std::uint32_t count,
                                std::string_view source) {
  picture_ = picture;
  count_ = count;
  source_ = platform::FileNamePart(source);
  stepPrefix_ = std::string(job_text::kCounterOpen) + std::to_string(picture) + "/" +
                std::to_string(count) + std::string(job_text::kCounterClose) + "  ";
  platform::CutTo(stepPrefix_, kStepPrefixBytes);
}

int JobProgress::ShowStep(std::string_view stepText) {
  statusLine_ = stepPrefix_;
  statusLine_.append(stepText);
  // A cut inside a two-byte character would leave a stray lead byte at the end of the line.
  platform::CutTo(statusLine_, kStatusLineBytes);
  ui_.ShowStatus({statusLine_, picture_, count_, stepText, source_});
  return Poll();
}

int JobProgress::GuiProgress(int current, int total, std::intptr_t userData) {
  auto* self = reinterpret_cast<JobProgress*>(userData);
  if (!self) return 0;
  if (current == 0) {
    self->ui_.SetBarPosition(0);
    self->ui_.SetBarRange(total);
  } else {
    self->ui_.SetBarPosition(current);
  }
  return self->Poll();
}

int JobProgress::Poll() {
  // An end request stays pending until the job ends; it stops every later step.
  if (endRequest_ && *endRequest_) endPending_ = true;
  return StopRequested() ? 1 : 0;
}

void BusyWait(std::uint32_t ms, const std::function<std::uint32_t()>& tickCount) {
  const auto now = [&] { return tickCount ? tickCount() : platform::TickCount(); };
  const std::uint32_t first = now();
  for (;;) {
    const std::uint32_t reading = now();
    const std::uint32_t passed = reading >= first ? reading - first : reading - first - 1;
    if (passed > ms) return;
    if (!tickCount) platform::SleepMilliseconds(1);
  }
}

}  // namespace zel
