// Parameter fields: the typed slots that album records are made of.
//
// A field knows the slot of its value in a record (its byte offset, set by the schema), the
// parameter number under which the value is stored, and how to initialise, release, read, change,
// copy and store that value. A field holds no value of its own and no state of an operation: one
// field serves every record of its schema, and what a read or write needs to know of its file
// (the keyword just read, the folder relative paths start from) comes with the call.
//
// Stored parameter, the unit of album files and parameter images (words little-endian):
//   keyword (4)  the field's flags word: parameter number in bits 0-23, copy-exempt bit 31
//   length L (4) byte count of the data
//   data (L)     by kind: int32 (L = 4); text and its NUL; path flag word (0 relative to the
//                file's relative base, 1 absolute) then the path and its NUL; a store writes the
//                whole parameters it keeps in its own place instead.
// In a parameter image texts and paths are padded with zero bytes to a multiple of 4 and paths
// are always absolute. Number 0 means "never stored"; 0x7F and 0xFF name extra-parameter stores.
//
// Every operation answers 1 for success and 0 for failure, as does an operation of the wrong kind
// (SetInt on a text field). Readers check every length against the data that is really there
// before they allocate, so a damaged or hostile file gets a clean 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "album/record.h"
#include "platform/byte_stream.h"

namespace zel {

inline constexpr std::uint32_t kParamNumberMask = 0x00FFFFFFu;
inline constexpr std::uint32_t kCopyExemptBit = 0x80000000u;
// Parameter numbers of the header's and the items' extra-parameter stores.
inline constexpr std::uint32_t kHeaderStoreNumber = 0x7F;
inline constexpr std::uint32_t kItemStoreNumber = 0xFF;
constexpr bool IsStoreNumber(std::uint32_t number) {
  return number == kHeaderStoreNumber || number == kItemStoreNumber;
}
// A parameter image: stored parameters back to back, then (once a schema has saved a whole
// record) the terminator word 0xFFFFFFFF. `used` counts the parameters' bytes, not the
// terminator.
struct ParamImage {
  Block bytes;
  std::size_t used = 0;
};
inline constexpr std::uint32_t kImageTerminator = 0xFFFFFFFFu;

// What a slot holds, by the field's kind: an integer, an owned string (texts and paths), or an
// owned block (the extra-parameter store and the memory handles).
enum class FieldKind { kNone, kInteger, kText, kBlock };

class ParamField {
 public:
  ParamField() = default;
  explicit ParamField(std::uint32_t number, bool copyExempt = false) {
    SetParamNumber(number);
    SetCopyExempt(copyExempt);
  }
  virtual ~ParamField() = default;
  ParamField(const ParamField&) = delete;
  ParamField& operator=(const ParamField&) = delete;

  // Byte offset of the field's slot in a record: -1 until a schema adds the field.
  std::int32_t SlotOffset() const { return slotOffset_; }
  void SetSlotOffset(std::int32_t offset) { slotOffset_ = offset; }
  // The flags word, which is also the keyword of the stored parameter.
  std::uint32_t Flags() const { return flags_; }
  std::uint32_t ParamNumber() const { return flags_ & kParamNumberMask; }
  bool IsCopyExempt() const { return (flags_ & kCopyExemptBit) != 0; }
  void SetParamNumber(std::uint32_t number) {
    flags_ = (flags_ & kCopyExemptBit) | (number & kParamNumberMask);
  }
  void SetCopyExempt(bool exempt) {
    flags_ = exempt ? (flags_ | kCopyExemptBit) : (flags_ & ~kCopyExemptBit);
  }

  virtual FieldKind Kind() const { return FieldKind::kNone; }
  // Bytes the slot takes in the schema's record size: one slot for every kind, none for the base.
  int SlotSize() const { return Kind() == FieldKind::kNone ? 0 : kSlotBytes; }
  // Frees what the slot owns and puts the kind's empty value in it.
  [[nodiscard]] virtual int Release(Record& record);
  // The block in the slot; null when the slot holds none or the kind has no block.
  virtual const Block* GetHandle(const Record& record) const;
  // The text in the slot, owned by the record and valid until the field's value changes; nullopt
  // when the slot holds none or the kind has no text. `destination`, when given, receives a copy.
  virtual std::optional<std::string_view> GetText(const Record& record,
                                                  std::string* destination = nullptr) const;
  // The integer in the slot (0 for another kind); `out`, when given, receives it.
  virtual std::int32_t GetInt(const Record& record, std::int32_t* out = nullptr) const;
  // Puts a block in the slot, freeing the old one; an empty block leaves the slot holding 0.
  [[nodiscard]] virtual int SetHandle(Record& record, Block value);
  [[nodiscard]] virtual int SetText(Record& record, std::string_view text);
  [[nodiscard]] virtual int SetInt(Record& record, std::int32_t value);
  // Takes the value from one stored parameter of a parameter image. `parameter` starts at the
  // parameter's keyword and runs to the end of the image.
  [[nodiscard]] virtual int LoadFromImage(std::span<const std::uint8_t> parameter, Record& record);
  // Appends the field's stored parameter to the image at `image.used` and advances it.
  [[nodiscard]] virtual int SaveToImage(ParamImage& image, const Record& record) const;
  // Reads the length and the data of a parameter whose keyword (all 32 bits) the caller has
  // just read. `relativeBase` is the folder that the file's relative paths start from: a
  // directory path ending with '\', or empty when the file has none.
  [[nodiscard]] virtual int ReadFromFile(ByteSource& source, Record& record, std::uint32_t keyword,
                                         std::string_view relativeBase);
  // Writes the whole stored parameter: keyword, length, data. A path that lies within
  // `relativeBase` is written relative to it.
  [[nodiscard]] virtual int WriteToFile(ByteSink& sink, const Record& record,
                                        std::string_view relativeBase) const;
  // Puts the kind's initial value in the slot.
  [[nodiscard]] virtual int InitValue(Record& record);
  // Bytes that WriteToFile writes for this record and base; 0 when it writes nothing.
  int StoredSize(const Record& record, std::string_view relativeBase) const;

 protected:
  SlotValue* SlotIn(Record& record) const { return record.Slot(slotOffset_); }
  const SlotValue* SlotIn(const Record& record) const { return record.Slot(slotOffset_); }
  // Puts `value` in the field's slot; 0 when the record has no such slot.
  [[nodiscard]] int PutInSlot(Record& record, SlotValue value) const;

 private:
  std::int32_t slotOffset_ = -1;
  std::uint32_t flags_ = 0;
};

// An int32 in the slot.
class IntParamField : public ParamField {
 public:
  using ParamField::ParamField;
  FieldKind Kind() const override { return FieldKind::kInteger; }
  [[nodiscard]] int Release(Record& record) override;
  std::int32_t GetInt(const Record& record, std::int32_t* out = nullptr) const override;
  [[nodiscard]] int SetInt(Record& record, std::int32_t value) override;
  [[nodiscard]] int InitValue(Record& record) override;
};

// An owned string; an empty string is not stored in files.
class TextParamField : public ParamField {
 public:
  using ParamField::ParamField;
  FieldKind Kind() const override { return FieldKind::kText; }
  [[nodiscard]] int Release(Record& record) override;
  std::optional<std::string_view> GetText(const Record& record,
                                          std::string* destination = nullptr) const override;
  [[nodiscard]] int SetText(Record& record, std::string_view text) override;
  [[nodiscard]] int LoadFromImage(std::span<const std::uint8_t> parameter, Record&) override;
  [[nodiscard]] int SaveToImage(ParamImage&, const Record&) const override;
  [[nodiscard]] int ReadFromFile(ByteSource&, Record&, std::uint32_t keyword,
                                 std::string_view base) override;
  [[nodiscard]] int WriteToFile(ByteSink&, const Record&, std::string_view base) const override;
  [[nodiscard]] int InitValue(Record& record) override;
};

// An owned full path. Files store it relative to their relative base when the two begin alike up
// to a separator, else absolute; it is always stored, even empty. Images always hold it absolute.
// Every path taken in by a read is resolved to a full path of at most 259 bytes (longer ones are
// rejected) and sets the file-name offset companion. Its value is held like a text's; SetText
// sets the string as given and the owner keeps the companion in step.
class PathParamField : public TextParamField {
 public:
  using TextParamField::TextParamField;
  [[nodiscard]] int LoadFromImage(std::span<const std::uint8_t> parameter, Record&) override;
  [[nodiscard]] int SaveToImage(ParamImage&, const Record&) const override;
  [[nodiscard]] int ReadFromFile(ByteSource&, Record&, std::uint32_t keyword,
                                 std::string_view base) override;
  [[nodiscard]] int WriteToFile(ByteSink&, const Record&, std::string_view base) const override;

  // The integer field of the same record that receives the file-name offset.
  void SetFileNameOffsetField(IntParamField* companion) { fileNameOffset_ = companion; }

 private:
  // Resolves a path taken in by a read and stores it with its offset.
  [[nodiscard]] int TakePath(Record& record, std::string_view candidate);
  [[nodiscard]] int TakeResolvedPath(Record& record, std::string_view candidate);

  IntParamField* fileNameOffset_ = nullptr;
};

// An owned block of bytes in the slot, or 0 for none.
class BlockParamField : public ParamField {
 public:
  using ParamField::ParamField;
  FieldKind Kind() const override { return FieldKind::kBlock; }
  const Block* GetHandle(const Record& record) const override;
  [[nodiscard]] int SetHandle(Record& record, Block value) override;
  [[nodiscard]] int InitValue(Record& record) override;
};

// Keeps, in the order read, every stored parameter that no field of its schema claims, and
// writes them back byte for byte in its own place. Its byte count lives in a length companion.
class ExtraParamStore : public BlockParamField {
 public:
  using BlockParamField::BlockParamField;
  [[nodiscard]] int Release(Record& record) override;
  [[nodiscard]] int LoadFromImage(std::span<const std::uint8_t> parameter, Record&) override;
  [[nodiscard]] int SaveToImage(ParamImage&, const Record&) const override;
  // Appends the parameter whole, under the keyword it was read with.
  [[nodiscard]] int ReadFromFile(ByteSource&, Record&, std::uint32_t keyword,
                                 std::string_view base) override;
  [[nodiscard]] int WriteToFile(ByteSink&, const Record&, std::string_view base) const override;

  void SetLengthField(IntParamField* companion) { length_ = companion; }

  // The largest content a store keeps: its byte count is an int32.
  static constexpr std::uint64_t kMaxBytes = 0x7FFFFFFF;

 private:
  std::int32_t Length(const Record& record) const;

  IntParamField* length_ = nullptr;
};

// A memory block that belongs to the record (a thumbnail's pixels). Memory is not data: a handle
// has parameter number 0 in every use, so it is never written and never takes a value from stored
// data. Its release leaves the block alone (a DIB pair frees its partner's).
class HandleParamField : public BlockParamField {
 public:
  using BlockParamField::BlockParamField;
  [[nodiscard]] int Release(Record& record) override;
};

// A DIB header block whose pixel block lives in a partner handle field; or 0; or the marker 1
// ("no thumbnail can be shown"). Releasing it frees both blocks.
class DibPairParamField : public HandleParamField {
 public:
  using HandleParamField::HandleParamField;
  [[nodiscard]] int Release(Record& record) override;

  void SetPartner(HandleParamField* partner) { partner_ = partner; }
  // Puts the marker 1 in the slot (freeing a block it held); 0 when the record lacks the slot.
  [[nodiscard]] int SetMarker(Record& record);
  bool HoldsMarker(const Record& record) const;
  // True when the slot holds a block or the marker.
  bool HoldsValue(const Record& record) const;

 private:
  HandleParamField* partner_ = nullptr;
};

// The path an album keeps for `name`: its full path of at most 259 bytes, "" for "". A path to
// a network share ("\\server\share\x.jpg"), which no drive of this host reaches, is still a
// path: it is kept as written, so that the album gives it back byte for byte and only that
// picture is missing. nullopt when the name has no full path of at most 259 bytes.
[[nodiscard]] std::optional<std::string> AlbumPath(std::string_view name);

// The number of separators among the leading bytes that `path` and `base` share, comparing at
// most base's length, byte for byte and case-sensitively; 0 when base is empty. The second byte
// of a two-byte character such as "表" (0x95 0x5C) is no separator.
int CountCommonSeparators(std::string_view path, std::string_view base);
// The path relative to base, for CountCommonSeparators(path, base) >= 1: one "..\" per separator
// of base beyond the common ones, then what follows the last common separator in path.
std::string MakeRelativePath(std::string_view path, std::string_view base);

}  // namespace zel
