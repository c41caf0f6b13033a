// A record in memory: the values of one album header or one picture item.
//
// A record is a row of slots, one per field of its schema (record_schema.h). The stored form of a
// record's values (files, parameter images) is exact and independent of this layout; in memory a
// slot is typed, so that strings and memory blocks are owned and freed with the record on every
// path. A fresh slot holds the integer 0, which every field kind reads as "nothing yet", just as
// a zero-filled block would be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zel {

// An owned block of bytes: the content of an extra-parameter store, a thumbnail's header or
// pixels, a parameter image.
using Block = std::vector<std::uint8_t>;

// What one slot holds: an integer (also "no value" as 0, and the thumbnail marker 1), an owned
// string, or an owned block.
using SlotValue = std::variant<std::int32_t, std::string, Block>;

// Every slot takes four bytes of a record's size, as the schema counts it.
inline constexpr std::int32_t kSlotBytes = 4;

class Record {
 public:
  Record() = default;
  // A record of `byteSize` bytes of slots, each holding the integer 0.
  explicit Record(std::int32_t byteSize) { Grow(byteSize); }
  Record(Record&&) noexcept = default;
  Record& operator=(Record&&) noexcept = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  std::int32_t ByteSize() const { return static_cast<std::int32_t>(slots_.size()) * kSlotBytes; }

  // The slot at a byte offset; null when the offset is not the start of a slot of this record
  // (a field not yet in a schema has offset -1).
  SlotValue* Slot(std::int32_t offset) {
    if (offset < 0 || offset % kSlotBytes != 0) return nullptr;
    const auto i = static_cast<std::size_t>(offset / kSlotBytes);
    return i < slots_.size() ? &slots_[i] : nullptr;
  }
  const SlotValue* Slot(std::int32_t offset) const {
    return const_cast<Record*>(this)->Slot(offset);
  }

  // Extends the record to `byteSize` bytes; the new slots hold 0. Never shrinks.
  void Grow(std::int32_t byteSize) {
    if (byteSize <= 0) return;
    const auto n = static_cast<std::size_t>((byteSize + kSlotBytes - 1) / kSlotBytes);
    if (n > slots_.size()) slots_.resize(n);
  }

 private:
  std::vector<SlotValue> slots_;
};

}  // namespace zel
