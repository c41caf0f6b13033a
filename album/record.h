// A record in memory: the values of one album header or one picture item.
//
// A record is a row of slots, one per field of its schema (record_schema.h). The stored form of a
// record's values (files, parameter images) is exact and independent of this layout; in memory a
// slot is typed, so that texts and memory blocks are owned and freed with the record on every
// path. A fresh slot holds the integer 0, which every field kind reads as "nothing yet", just as
// a zero-filled block would be read.
//
// An album may hold a million items, so a slot is one machine word: an integer lives in the word
// itself, a text is one allocation of its bytes (none when it is empty), a block one owned
// Block. An item then costs little more than the bytes of its values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

// An owned block of bytes: the content of an extra-parameter store, a thumbnail's header or
// pixels, a parameter image.
using Block = std::vector<std::uint8_t>;

// What one slot holds: an integer (also "no value" as 0, and the thumbnail marker 1), an owned
// text, or an owned block.
class SlotValue {
 public:
  SlotValue() = default;         // the integer 0
  SlotValue(std::int32_t value)  // NOLINT: an integer is a slot value as it stands
      : bits_(std::uintptr_t{static_cast<std::uint32_t>(value)} << 32 | kInt) {}
  // A copy of `text` up to its first NUL, as the stored form ends it. Throws std::bad_alloc when
  // memory runs out.
  static SlotValue Text(std::string_view text);
  // Throws std::bad_alloc when memory runs out.
  static SlotValue OfBlock(Block block);

  SlotValue(SlotValue&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
  SlotValue& operator=(SlotValue&& other) noexcept {
    if (this != &other) {
      Free();
      bits_ = std::exchange(other.bits_, 0);
    }
    return *this;
  }
  SlotValue(const SlotValue&) = delete;
  SlotValue& operator=(const SlotValue&) = delete;
  ~SlotValue() { Free(); }

  // The value when the slot holds one of that kind, else nullopt or null. A text stays valid
  // until the slot changes.
  std::optional<std::int32_t> AsInt() const;
  std::optional<std::string_view> AsText() const;
  Block* AsBlock() { return Tag() == kBlock ? static_cast<Block*>(Pointer()) : nullptr; }
  const Block* AsBlock() const { return const_cast<SlotValue*>(this)->AsBlock(); }

 private:
  // The two low bits of the word say what it holds; allocations are aligned well beyond that.
  enum : std::uintptr_t { kInt = 0, kText = 1, kBlock = 2, kTagBits = 3 };
  static_assert(sizeof(std::uintptr_t) >= 8, "an integer and its tag share one word");

  std::uintptr_t Tag() const { return bits_ & kTagBits; }
  void* Pointer() const { return reinterpret_cast<void*>(bits_ & ~kTagBits); }
  void Free();

  std::uintptr_t bits_ = kInt;
};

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

  std::int32_t ByteSize() const { return static_cast<std::int32_t>(count_) * kSlotBytes; }

  // The slot at a byte offset; null when the offset is not the start of a slot of this record
  // (a field not yet in a schema has offset -1).
  SlotValue* Slot(std::int32_t offset) {
    if (offset < 0 || offset % kSlotBytes != 0) return nullptr;
    const auto i = static_cast<std::size_t>(offset / kSlotBytes);
    return i < count_ ? &slots_[i] : nullptr;
  }
  const SlotValue* Slot(std::int32_t offset) const {
    return const_cast<Record*>(this)->Slot(offset);
  }

  // Extends the record to `byteSize` bytes; the new slots hold 0. Never shrinks. Throws
  // std::bad_alloc when memory runs out, the record unchanged.
  void Grow(std::int32_t byteSize);

 private:
  std::unique_ptr<SlotValue[]> slots_;
  std::uint32_t count_ = 0;
};

}  // namespace zel
