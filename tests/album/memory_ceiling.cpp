/*
 * While a MemoryCeiling lives, every operator new on its thread is charged against a per-thread
 * byte budget and throws std::bad_alloc once a request would exceed it; delete frees without
 * giving bytes back.
 */
#include "tests/album/memory_ceiling.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool ceilingSet = false;
thread_local std::size_t bytesLeft = 0;

void* Allocate(std::size_t size) {
  if (ceilingSet) {
    // With 10 bytes left, a 16-byte request throws and charges nothing, while a 10-byte one leaves
    // 0.
    if (size > bytesLeft) throw std::bad_alloc();
    bytesLeft -= size;
  }
  // malloc(0) may return null, which would be read as failure, so a zero-byte request asks for one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace zel::test {

MemoryCeiling::MemoryCeiling(std::size_t bytes) {
  bytesLeft = bytes;
  ceilingSet = true;
}

MemoryCeiling::~MemoryCeiling() { ceilingSet = false; }

}  // namespace zel::test

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
