// The progress function every long-running routine calls: (0, total) first, then the position,
// and as a rule (total, total) at the end. An answer of 1 asks the caller to stop (the resampler
// and the transforms stop only on exactly 1; the codecs and the plug-ins on any non-zero answer).
// It has the plug-in interface's signature so that the same function can be handed to a plug-in.
#pragma once

#include <cstdint>

namespace zel {

using ProgressCallback = int (*)(int current, int total, std::intptr_t userData);

// Stands in wherever a routine needs a progress function and its caller has none.
int NoProgress(int current, int total, std::intptr_t userData);

}  // namespace zel
