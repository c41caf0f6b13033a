// Whether a process's peak resident memory (CliRun::peakKiB) is what the program itself needs.
#pragma once

namespace zel::test {

// Under AddressSanitizer a process also holds shadow memory and freed blocks in quarantine, so
// its peak says nothing of what the program itself needs: peaks are compared only where they do,
// and the outcomes everywhere.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeaksTellMemory = false;
#else
inline constexpr bool kPeaksTellMemory = true;
#endif

}  // namespace zel::test
