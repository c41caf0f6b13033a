/*
 * Answers 0 every time, so a routine handed it never stops early.
 */
#include "imagein/progress.h"

namespace zel {

int NoProgress(int, int, std::intptr_t) { return 0; }

}  // namespace zel
