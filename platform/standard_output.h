// Standard output that remembers why a write failed.
#pragma once

#include <iosfwd>

namespace zel::platform {

// Standard output as a stream buffer that keeps the system's reason when a write fails, so that a
// program whose output was lost (a full disk, /dev/full) can say why; std::cout.rdbuf() takes it.
std::streambuf& StandardOutputBuffer();
// The system error number of the first write through StandardOutputBuffer that failed; 0 when
// none has.
int StandardOutputError();

}  // namespace zel::platform
