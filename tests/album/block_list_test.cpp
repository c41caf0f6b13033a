/*
 * Tests BlockList's indexed, zero-filled blocks. Indexes are handed out in order, and the capacity
 * starts at 10 and grows by 10 when a block would not fit, without ever shrinking. Removal closes
 * the gap without moving block memory. An out-of-range index makes a call return 0 (BlockAt gives
 * kInvalidRecord) and leaves the list as it was. ListOf and Marks let the order tests compare
 * lists as sequences of first bytes.
 */
#include "album/block_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zel {
namespace {

// Marks each block with its own first byte so that order can be checked after changes.
BlockList ListOf(std::initializer_list<std::uint8_t> marks) {
  BlockList list;
  for (std::uint8_t mark : marks) {
    // AddBlock returns the new block's index, which BlockAt turns into its address; four bytes
    // leave room for the mark.
    const std::uint32_t index = list.AddBlock(4);
    list.BlockAt(index)[0] = mark;
  }
  return list;
}

std::vector<std::uint8_t> Marks(const BlockList& list) {
  std::vector<std::uint8_t> marks;
  // Indexes run from 0 to Count() - 1, so the marks come back in list order.
  for (std::uint32_t i = 0; i < list.Count(); ++i) marks.push_back(list.BlockAt(i)[0]);
  return marks;
}

TEST(BlockListTest, NewListIsEmptyWithRoomForTen) {
  BlockList list;
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Capacity(), 10u);
  // An index past the end yields kInvalidRecord rather than null, even on an empty list.
  EXPECT_EQ(list.BlockAt(0), kInvalidRecord);
}

TEST(BlockListTest, EleventhBlockGrowsTheCapacityByTen) {
  BlockList list;
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(list.AddBlock(8), i);
  EXPECT_EQ(list.Capacity(), 10u);
  EXPECT_EQ(list.AddBlock(8), 10u);
  EXPECT_EQ(list.Capacity(), 20u);
  EXPECT_EQ(list.Count(), 11u);
  // Indexes 11 to 20 fill the second ten; the block at index 20 is the twenty-first and takes the
  // capacity from 20 to 30.
  for (std::uint32_t i = 11; i < 21; ++i) EXPECT_EQ(list.AddBlock(8), i);
  EXPECT_EQ(list.Capacity(), 30u);
}

TEST(BlockListTest, BlocksAreZeroFilledAndDistinct) {
  BlockList list;
  const std::uint32_t a = list.AddBlock(24);
  const std::uint32_t b = list.AddBlock(24);
  const std::uint8_t zeros[24] = {};
  ASSERT_NE(list.BlockAt(a), kInvalidRecord);
  EXPECT_EQ(std::memcmp(list.BlockAt(a), zeros, sizeof zeros), 0);
  EXPECT_EQ(list.BlockSize(a), 24u);
  EXPECT_NE(list.BlockAt(a), list.BlockAt(b));
  // A zero-byte record still has an address, never null and never the invalid value.
  const std::uint32_t empty = list.AddBlock(0);
  EXPECT_NE(list.BlockAt(empty), nullptr);
  EXPECT_NE(list.BlockAt(empty), kInvalidRecord);
}

TEST(BlockListTest, RemoveClosesTheGapInOrder) {
  BlockList list = ListOf({'A', 'B', 'C'});
  std::uint8_t* b = list.BlockAt(1);
  // RemoveBlock returns 1 on success, and 'B' moves from index 1 to 0.
  EXPECT_EQ(list.RemoveBlock(0), 1);
  EXPECT_EQ(Marks(list), (std::vector<std::uint8_t>{'B', 'C'}));
  EXPECT_EQ(list.BlockAt(0), b);  // records are not copied
  EXPECT_EQ(list.RemoveBlock(1), 1);
  EXPECT_EQ(Marks(list), (std::vector<std::uint8_t>{'B'}));
}

TEST(BlockListTest, BadIndexesChangeNothing) {
  BlockList empty;
  EXPECT_EQ(empty.RemoveBlock(0), 0);

  BlockList list = ListOf({'A', 'B', 'C'});
  // The cast gives the largest uint32 value, which must not wrap round into a valid index.
  const std::uint32_t negative = static_cast<std::uint32_t>(-1);
  EXPECT_EQ(list.RemoveBlock(list.Count()), 0);
  EXPECT_EQ(list.RemoveBlock(negative), 0);
  EXPECT_EQ(list.SwapBlocks(0, list.Count()), 0);
  EXPECT_EQ(list.SwapBlocks(list.Count(), 0), 0);
  EXPECT_EQ(list.BlockAt(list.Count()), kInvalidRecord);
  EXPECT_EQ(list.BlockAt(negative), kInvalidRecord);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.BlockAt(negative)), kInvalidRecordAddress);
  // Index 3 equals Count() here, so its size reads as 0.
  EXPECT_EQ(list.BlockSize(3), 0u);
  EXPECT_EQ(Marks(list), (std::vector<std::uint8_t>{'A', 'B', 'C'}));
}

TEST(BlockListTest, SwapExchangesEntries) {
  BlockList list = ListOf({'A', 'B', 'C'});
  EXPECT_EQ(list.SwapBlocks(0, 2), 1);
  EXPECT_EQ(Marks(list), (std::vector<std::uint8_t>{'C', 'B', 'A'}));
  // Swapping an index with itself counts as success and leaves the order unchanged.
  EXPECT_EQ(list.SwapBlocks(1, 1), 1);
  EXPECT_EQ(Marks(list), (std::vector<std::uint8_t>{'C', 'B', 'A'}));
}

TEST(BlockListTest, CapacityIsReusedAndNeverShrinks) {
  BlockList list;
  // Fifteen blocks: the eleventh grew the capacity from 10 to 20.
  for (int i = 0; i < 15; ++i) list.AddBlock(4);
  ASSERT_EQ(list.Capacity(), 20u);
  while (list.Count() > 0) EXPECT_EQ(list.RemoveBlock(list.Count() - 1), 1);
  EXPECT_EQ(list.Capacity(), 20u);
  // Twenty blocks fit the retained capacity exactly, so it does not grow.
  for (int i = 0; i < 20; ++i) list.AddBlock(4);
  EXPECT_EQ(list.Capacity(), 20u);
  // The last place of the capacity can be removed like any other.
  EXPECT_EQ(list.RemoveBlock(19), 1);
  EXPECT_EQ(list.Count(), 19u);
}

TEST(BlockListTest, MovedListKeepsItsBlocks) {
  BlockList list = ListOf({'A', 'B'});
  BlockList moved = std::move(list);
  EXPECT_EQ(Marks(moved), (std::vector<std::uint8_t>{'A', 'B'}));
}

}  // namespace
}  // namespace zel
