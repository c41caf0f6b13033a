#include "album/block_list.h"

#include <new>
#include <utility>

namespace zel {

BlockList::BlockList() {
  // The first ten entries never need a reallocation; if even they cannot be had, the first
  // AddBlock tries again.
  try {
    blocks_.reserve(kCapacityStep);
    capacity_ = kCapacityStep;
  } catch (const std::bad_alloc&) {
    capacity_ = 0;
  }
}

std::uint32_t BlockList::AddBlock(std::uint32_t size) {
  // The last index left before kNoIndex would be indistinguishable from a failure.
  if (Count() >= kNoIndex - kCapacityStep) return kNoIndex;
  if (Count() >= capacity_) {
    try {
      blocks_.reserve(static_cast<std::size_t>(capacity_) + kCapacityStep);
    } catch (const std::bad_alloc&) {
      return kNoIndex;
    }
    capacity_ += kCapacityStep;
  }
  // A zero-byte record still gets an address of its own, never a null pointer.
  Block block;
  block.bytes.reset(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]());
  if (!block.bytes) return kNoIndex;
  block.size = size;
  try {
    blocks_.push_back(std::move(block));  // within the reserved capacity
  } catch (const std::bad_alloc&) {
    return kNoIndex;  // only a moved-from list lacks its reserve
  }
  return Count() - 1;
}

int BlockList::RemoveBlock(std::uint32_t index) {
  if (index >= Count()) return 0;
  blocks_.erase(blocks_.begin() + index);
  return 1;
}

int BlockList::SwapBlocks(std::uint32_t a, std::uint32_t b) {
  if (a >= Count() || b >= Count()) return 0;
  std::swap(blocks_[a], blocks_[b]);
  return 1;
}

std::uint8_t* BlockList::BlockAt(std::uint32_t index) const {
  if (index >= Count()) return kInvalidRecord;
  return blocks_[index].bytes.get();
}

std::uint32_t BlockList::BlockSize(std::uint32_t index) const {
  return index < Count() ? blocks_[index].size : 0;
}

}  // namespace zel
