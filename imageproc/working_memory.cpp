/*
 * Counts the WorkingMemoryRefusal objects alive; the gate is open only while that count is zero,
 * so overlapping refusals keep it closed until the last one ends.
 */
#include "imageproc/working_memory.h"

#include <atomic>

namespace zel::detail {
namespace {

std::atomic<int> refusals{0};

}  // namespace

bool WorkingMemoryAllowed() { return refusals.load(std::memory_order_relaxed) == 0; }

WorkingMemoryRefusal::WorkingMemoryRefusal() { refusals.fetch_add(1, std::memory_order_relaxed); }

WorkingMemoryRefusal::~WorkingMemoryRefusal() { refusals.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace zel::detail
