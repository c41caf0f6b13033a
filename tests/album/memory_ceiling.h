// A ceiling on what a test may allocate, so that running out of memory is tried without using
// the machine's memory up. While a MemoryCeiling lives, operator new on its thread throws
// std::bad_alloc once the bytes allocated since the ceiling was set would pass it (what is freed
// is not given back). Linking memory_ceiling.cpp replaces the test program's operator new.
#pragma once

#include <cstddef>

namespace zel::test {

class MemoryCeiling {
 public:
  explicit MemoryCeiling(std::size_t bytes);
  ~MemoryCeiling();
  MemoryCeiling(const MemoryCeiling&) = delete;
  MemoryCeiling& operator=(const MemoryCeiling&) = delete;
};

}  // namespace zel::test
