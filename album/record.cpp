/*
 * Each slot is one tagged word: an integer sits in the upper 32 bits, or a pointer carries the tag
 * in its two low bits. A text is one allocation of a length head, its bytes and a NUL. A block is
 * a heap Block. Free releases either one and leaves the integer 0.
 */
#include "album/record.h"

#include <cstring>
#include <new>

namespace zel {

namespace {

// A text's allocation: its length, its bytes and a NUL.
struct TextHead {
  std::size_t length;
};

char* TextBytes(void* text) { return static_cast<char*>(text) + sizeof(TextHead); }

}  // namespace

SlotValue SlotValue::Text(std::string_view text) {
  // "ab\0cd" is kept as "ab".
  text = text.substr(0, text.find('\0'));
  SlotValue value;
  if (text.empty()) {
    // A null pointer with the text tag; AsText reads it as an empty view.
    value.bits_ = kText;  // the empty text takes no allocation
    return value;
  }
  void* at = ::operator new(sizeof(TextHead) + text.size() + 1);
  static_cast<TextHead*>(at)->length = text.size();
  std::memcpy(TextBytes(at), text.data(), text.size());
  TextBytes(at)[text.size()] = '\0';
  value.bits_ = reinterpret_cast<std::uintptr_t>(at) | kText;
  return value;
}

SlotValue SlotValue::OfBlock(Block block) {
  SlotValue value;
  value.bits_ = reinterpret_cast<std::uintptr_t>(new Block(std::move(block))) | kBlock;
  return value;
}

std::optional<std::int32_t> SlotValue::AsInt() const {
  if (Tag() != kInt) return std::nullopt;
  // The shift brings back the sign: -1 was stored as 0xFFFFFFFF and reads back as -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits_ >> 32));
}

std::optional<std::string_view> SlotValue::AsText() const {
  if (Tag() != kText) return std::nullopt;
  void* at = Pointer();
  if (!at) return std::string_view();
  return std::string_view(TextBytes(at), static_cast<const TextHead*>(at)->length);
}

void SlotValue::Free() {
  switch (Tag()) {
    case kText:
      ::operator delete(Pointer());
      break;
    case kBlock:
      delete static_cast<Block*>(Pointer());
      break;
    default:
      break;
  }
  // A second Free, or the destructor, then frees nothing again.
  bits_ = kInt;
}

void Record::Grow(std::int32_t byteSize) {
  if (byteSize <= 0) return;
  // Rounds up to whole slots: 10 bytes give 3.
  const auto n = static_cast<std::size_t>((byteSize + kSlotBytes - 1) / kSlotBytes);
  if (n <= count_) return;
  // The new array is made before any slot moves, so bad_alloc leaves the record unchanged.
  auto grown = std::make_unique<SlotValue[]>(n);
  for (std::size_t i = 0; i < count_; ++i) grown[i] = std::move(slots_[i]);
  slots_ = std::move(grown);
  count_ = static_cast<std::uint32_t>(n);
}

}  // namespace zel
