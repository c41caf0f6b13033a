// The album's item list: order kept through removals and swaps, fresh records holding 0 in every
// slot, out-of-range indexes refused without a change, and records moved rather than copied.
#include "album/record_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel {
namespace {

// A list of one-slot records, each holding its mark as a string, so that order can be checked
// after changes.
RecordList ListOf(std::initializer_list<const char*> marks) {
  RecordList list;
  for (const char* mark : marks) {
    Record record(kSlotBytes);
    *record.Slot(0) = SlotValue::Text(mark);
    const std::uint32_t index = list.Add(std::move(record));
    EXPECT_LT(index, list.Count());
  }
  return list;
}

using Names = std::vector<std::string>;

Names Marks(const RecordList& list) {
  Names marks;
  for (std::uint32_t i = 0; i < list.Count(); ++i) {
    marks.emplace_back(list.At(i)->Slot(0)->AsText().value_or("?"));
  }
  return marks;
}

TEST(RecordListTest, AddAppendsInOrder) {
  RecordList list;
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.At(0), nullptr);
  for (std::uint32_t i = 0; i < 25; ++i) EXPECT_EQ(list.Add(Record(8)), i);
  EXPECT_EQ(list.Count(), 25u);
}

TEST(RecordListTest, FreshRecordsHoldZeroInEverySlot) {
  RecordList list;
  const std::uint32_t index = list.Add(Record(24));
  const Record& record = *list.At(index);
  EXPECT_EQ(record.ByteSize(), 24);
  for (std::int32_t offset = 0; offset < 24; offset += kSlotBytes) {
    SCOPED_TRACE(offset);
    ASSERT_NE(record.Slot(offset), nullptr);
    EXPECT_EQ(record.Slot(offset)->AsInt(), 0);
  }
  EXPECT_EQ(record.Slot(24), nullptr);
  EXPECT_EQ(record.Slot(2), nullptr);  // not the start of a slot
  EXPECT_EQ(record.Slot(-1), nullptr);
}

TEST(RecordListTest, RemoveClosesTheGapInOrderWithoutCopying) {
  RecordList list = ListOf({"A", "B", "C"});
  const SlotValue* b = list.At(1)->Slot(0);
  EXPECT_EQ(list.Remove(0), 1);
  EXPECT_EQ(Marks(list), (Names{"B", "C"}));
  EXPECT_EQ(list.At(0)->Slot(0), b);  // the record moved, its slots stayed where they were
  EXPECT_EQ(list.Remove(1), 1);
  EXPECT_EQ(Marks(list), (Names{"B"}));

  // Emptied from the end and filled again, the list goes on from 0.
  EXPECT_EQ(list.Remove(0), 1);
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Add(Record(4)), 0u);
}

TEST(RecordListTest, SwapExchangesEntries) {
  RecordList list = ListOf({"A", "B", "C"});
  EXPECT_EQ(list.Swap(0, 2), 1);
  EXPECT_EQ(Marks(list), (Names{"C", "B", "A"}));
  EXPECT_EQ(list.Swap(1, 1), 1);
  EXPECT_EQ(Marks(list), (Names{"C", "B", "A"}));
}

TEST(RecordListTest, IndexesOutOfRangeChangeNothing) {
  RecordList empty;
  EXPECT_EQ(empty.Remove(0), 0);
  EXPECT_EQ(empty.Swap(0, 0), 0);

  RecordList list = ListOf({"A", "B", "C"});
  const auto negative = static_cast<std::uint32_t>(-1);
  EXPECT_EQ(list.Remove(list.Count()), 0);
  EXPECT_EQ(list.Remove(negative), 0);
  EXPECT_EQ(list.Swap(0, list.Count()), 0);
  EXPECT_EQ(list.Swap(list.Count(), 0), 0);
  EXPECT_EQ(list.At(list.Count()), nullptr);
  EXPECT_EQ(list.At(negative), nullptr);
  EXPECT_EQ(Marks(list), (Names{"A", "B", "C"}));
}

TEST(RecordListTest, MovedListKeepsItsRecords) {
  RecordList list = ListOf({"A", "B"});
  RecordList moved = std::move(list);
  EXPECT_EQ(Marks(moved), (Names{"A", "B"}));
}

}  // namespace
}  // namespace zel
