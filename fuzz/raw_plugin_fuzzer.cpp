// The camera raw plug-in on any bytes: each is developed, as a raw file is by default, and its
// embedded preview is taken, as for thumbnails.
#include <cstddef>
#include <cstdint>

#include "fuzz/plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zel::fuzz::DecodeWithPlugin(data, size);
  zel::fuzz::DecodeWithPlugin(data, size, GetPreview);
  return 0;
}
