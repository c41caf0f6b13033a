// BlockList: an ordered, index-addressed list of zero-filled memory blocks, one per album record.
//
// The list owns its blocks: removing an entry frees its block, destroying the list frees them all.
// Indexes are unsigned 32-bit; a negative index from a caller is a huge one and simply out of
// range. The pointer table grows in steps of 10 entries and never shrinks, so adding n records
// costs about n / 10 reallocations and records are never copied when the order changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

// What BlockAt answers for an index that is out of range: all bits set, never a null pointer.
// Callers compare the result with this value.
inline constexpr std::uintptr_t kInvalidRecordAddress = ~std::uintptr_t{0};
inline std::uint8_t* const kInvalidRecord = reinterpret_cast<std::uint8_t*>(kInvalidRecordAddress);

class BlockList {
 public:
  // AddBlock's answer when no block could be added.
  static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
  static constexpr std::uint32_t kCapacityStep = 10;

  BlockList();
  BlockList(BlockList&&) noexcept = default;
  BlockList& operator=(BlockList&&) noexcept = default;
  BlockList(const BlockList&) = delete;
  BlockList& operator=(const BlockList&) = delete;
  ~BlockList() = default;

  // Appends a zero-filled block of `size` bytes; its index, or kNoIndex when memory runs out
  // (the existing entries stay valid).
  std::uint32_t AddBlock(std::uint32_t size);
  // 1 when entry `index` was freed and the following entries moved down; 0 for an index not
  // below Count().
  int RemoveBlock(std::uint32_t index);
  // 1 when the two entries were exchanged (a == b succeeds without change); 0 when either index
  // is not below Count(). The blocks themselves stay where they are.
  int SwapBlocks(std::uint32_t a, std::uint32_t b);
  // The block of entry `index`, or kInvalidRecord when the index is not below Count().
  std::uint8_t* BlockAt(std::uint32_t index) const;
  // The size the block was made with, 0 for an index not below Count().
  std::uint32_t BlockSize(std::uint32_t index) const;

  std::uint32_t Count() const { return static_cast<std::uint32_t>(blocks_.size()); }
  std::uint32_t Capacity() const { return capacity_; }

 private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;
  };
  std::vector<Block> blocks_;
  std::uint32_t capacity_ = 0;
};

}  // namespace zel
