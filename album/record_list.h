// The ordered list of an album's item records.
//
// Entries are addressed by unsigned 32-bit indexes; a negative index from a caller is a huge one
// and simply out of range. A record owns its strings and blocks, and the list owns its records,
// so removing an entry or destroying the list frees everything the records hold. Records are
// moved, never copied, when the order changes.
#pragma once

#include <cstdint>
#include <deque>
#include <new>
#include <utility>

#include "album/record.h"

namespace zel {

class RecordList {
 public:
  static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

  // Appends the record; its index, or kNoIndex when memory runs out (the list is unchanged).
  [[nodiscard]] std::uint32_t Add(Record record) {
    if (records_.size() >= kNoIndex) return kNoIndex;
    try {
      records_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
      return kNoIndex;
    }
    return static_cast<std::uint32_t>(records_.size() - 1);
  }
  // 1 when the entry was removed and the following ones moved down; 0 for an index not below
  // Count().
  [[nodiscard]] int Remove(std::uint32_t index) {
    if (index >= records_.size()) return 0;
    records_.erase(records_.begin() + index);
    return 1;
  }
  // 1 when the two entries were exchanged (a == b succeeds without change); 0 when either index
  // is not below Count().
  [[nodiscard]] int Swap(std::uint32_t a, std::uint32_t b) {
    if (a >= records_.size() || b >= records_.size()) return 0;
    std::swap(records_[a], records_[b]);
    return 1;
  }
  // The record of entry `index`, or null when the index is not below Count().
  Record* At(std::uint32_t index) { return index < records_.size() ? &records_[index] : nullptr; }
  const Record* At(std::uint32_t index) const {
    return index < records_.size() ? &records_[index] : nullptr;
  }
  std::uint32_t Count() const { return static_cast<std::uint32_t>(records_.size()); }

 private:
  // A deque grows in small blocks: a list of a million records never needs a second copy of
  // itself to grow, and records do not move when it does.
  std::deque<Record> records_;
};

}  // namespace zel
