// The EXIF parser on any APP1 payload: a block it accepts is rewritten for a resized copy, both
// ways, and what it writes must read back without a thumbnail and, when turned, upright and
// without its GPS IFD.
//
// Seeds: fuzz/corpus/exif (copy them to a scratch folder: the fuzzer adds to its corpus folder).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "codec/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> payload(data, size);
  const auto block = zel::exif::ParseExif(payload);
  if (!block) return 0;
  for (const bool upright : {false, true}) {
    zel::exif::ExifChanges changes;
    changes.upright = upright;
    changes.dropGps = upright;
    changes.pixelSize = std::pair{upright ? 70000u : 640u, 480u};
    const auto written = zel::exif::RewriteExif(payload, *block, changes);
    if (!written) continue;
    const auto again = zel::exif::ParseExif(*written);
    if (!again || again->hasIfd1 || written->size() > payload.size()) std::abort();
    if (upright && block->orientationAt && again->orientation != 1) std::abort();
    if (changes.dropGps && !again->gpsEntries.empty()) std::abort();
  }
  return 0;
}
