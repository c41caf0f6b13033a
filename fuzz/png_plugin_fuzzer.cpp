// The PNG plug-in on any bytes: the whole picture, its profile and its rows.
#include <cstddef>
#include <cstdint>

#include "fuzz/plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zel::fuzz::DecodeWithPlugin(data, size);
  zel::fuzz::ReadProfileWithPlugin(data, size);
  zel::fuzz::ReadRowsWithPlugin(data, size);
  return 0;
}
