/*
 * Implements the parameter field kinds, each of which moves one record slot to and from two forms.
 * In the in-memory image, every parameter is a little-endian keyword word, a length word and the
 * data. In a file stream, the keyword has already been taken by the caller and is passed in, so
 * each ReadFromFile starts at the length word. The base ParamField handles slots of 0 or 4 bytes
 * and answers 0, null or nothing for every other access; the derived kinds override what their
 * values need. PathParamField stores full paths resolved by AlbumPath and writes them relative to
 * a base folder when the two share a separator, while ExtraParamStore keeps whole parameters of
 * any keyword as raw bytes in a block counted by a companion length field.
 */
#include "album/param_field.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "platform/host.h"

namespace zel {

namespace {

// One stored parameter inside an image, bounds-checked against the image's end.
struct ImageParam {
  std::uint32_t keyword = 0;
  std::uint32_t length = 0;
  const std::uint8_t* data = nullptr;
};

// Needs the 8 header bytes and a length no greater than what follows them. For example, a 12-byte
// span with length 4 parses, while the same span with length 5 is refused. The subtraction cannot
// wrap because the size was checked first.
bool ParseImageParam(std::span<const std::uint8_t> parameter, ImageParam* out) {
  if (parameter.size() < 8) return false;
  out->keyword = platform::LoadLe32(parameter.data());
  out->length = platform::LoadLe32(parameter.data() + 4);
  if (out->length > parameter.size() - 8) return false;
  out->data = parameter.data() + 8;
  return true;
}

// Makes room for `bytes` more bytes at image.used (zero-filled) and returns where they start.
std::uint8_t* GrowImage(ParamImage& image, std::size_t bytes) {
  // Zeroing with memset covers whatever already stood past used. The returned pointer is good only
  // until the next GrowImage, because resize may move the bytes.
  image.bytes.resize(image.used + bytes);
  std::uint8_t* at = image.bytes.data() + image.used;
  std::memset(at, 0, bytes);
  image.used += bytes;
  return at;
}

// The smallest multiple of 4 above n: room for n bytes and at least one zero.
std::size_t PaddedLength(std::size_t n) { return (n + 4) & ~std::size_t{3}; }

// The text runs up to the first NUL, or all n bytes when there is none; n of 0 gives an empty view
// without searching.
std::string_view UpToNul(const char* p, std::size_t n) {
  if (n == 0) return {};
  const void* nul = std::memchr(p, 0, n);
  return std::string_view(p, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : n);
}

// A missing slot, or a slot holding something other than text, gives nullopt.
std::optional<std::string_view> TextIn(const SlotValue* slot) {
  return slot ? slot->AsText() : std::nullopt;
}

// The bitwise & writes both words even when the first write fails, and answers 1 only when both
// succeeded.
int WriteParamHead(ByteSink& sink, std::uint32_t keyword, std::uint32_t length) {
  return WriteWord(sink, keyword) & WriteWord(sink, length);
}

}  // namespace

// ---- ParamField: the fixed-size operations shared by the base and the integer kind --------------

int ParamField::PutInSlot(Record& record, SlotValue value) const {
  // With no slot in the record, nothing changes and 0 is answered.
  SlotValue* slot = SlotIn(record);
  if (!slot) return 0;
  *slot = std::move(value);
  return 1;
}

// These base defaults refuse every access; a kind overrides the ones its value supports.
int ParamField::Release(Record&) { return 0; }
const Block* ParamField::GetHandle(const Record&) const { return nullptr; }
std::optional<std::string_view> ParamField::GetText(const Record&, std::string*) const {
  return std::nullopt;
}
std::int32_t ParamField::GetInt(const Record&, std::int32_t*) const { return 0; }
int ParamField::SetHandle(Record&, Block) { return 0; }
int ParamField::SetText(Record&, std::string_view) { return 0; }
int ParamField::SetInt(Record&, std::int32_t) { return 0; }
int ParamField::InitValue(Record&) { return 0; }

// Only the keyword's kParamNumberMask bits must match, and the length must equal SlotSize()
// exactly. A 0-byte slot accepts length 0 and stores nothing.
int ParamField::LoadFromImage(std::span<const std::uint8_t> parameter, Record& record) {
  ImageParam p;
  if (!ParseImageParam(parameter, &p)) return 0;
  if ((p.keyword & kParamNumberMask) != ParamNumber()) return 0;
  if (p.length != static_cast<std::uint32_t>(SlotSize())) return 0;
  if (SlotSize() == 0) return 1;
  return PutInSlot(record, static_cast<std::int32_t>(platform::LoadLe32(p.data)));
}

int ParamField::SaveToImage(ParamImage& image, const Record& record) const {
  // A field with number 0 has no stored form; it succeeds having written nothing.
  if (ParamNumber() == 0) return 1;
  const auto size = static_cast<std::uint32_t>(SlotSize());
  // This writes Flags() as the keyword, then the size, then the data: 12 bytes for a 4-byte slot,
  // 8 for an empty one. Only a 4-byte slot gets a value written; for any other size, the data
  // stays as GrowImage zeroed it.
  std::uint8_t* at = GrowImage(image, size + 8);
  platform::StoreLe32(at, Flags());
  platform::StoreLe32(at + 4, size);
  if (size == 4) platform::StoreLe32(at + 8, static_cast<std::uint32_t>(GetInt(record)));
  return 1;
}

int ParamField::ReadFromFile(ByteSource& source, Record& record, std::uint32_t, std::string_view) {
  const auto length = ReadWord(source);
  // The keyword and base arguments are unused by this kind.
  if (!length) return 0;
  // A length that does not fit leaves the data unread: the caller goes on from here.
  if (*length != static_cast<std::uint32_t>(SlotSize())) return 0;
  if (SlotSize() == 0) return 1;
  const auto value = ReadWord(source);
  if (!value) return 0;
  return PutInSlot(record, static_cast<std::int32_t>(*value));
}

int ParamField::WriteToFile(ByteSink& sink, const Record& record, std::string_view) const {
  if (ParamNumber() == 0) return 1;
  const auto size = static_cast<std::uint32_t>(SlotSize());
  // Using &= keeps writing after a failed word, so the count in StoredSize matches a full write.
  int ok = WriteParamHead(sink, Flags(), size);
  if (size == 4) ok &= WriteWord(sink, static_cast<std::uint32_t>(GetInt(record)));
  return ok;
}

int ParamField::StoredSize(const Record& record, std::string_view relativeBase) const {
  // What a write would write, counted: the size in a file always matches its content.
  CountingByteSink counter;
  // Counting cannot fail; a value that cannot be written counts what a write would get to.
  static_cast<void>(WriteToFile(counter, record, relativeBase));
  return static_cast<int>(counter.Count());
}

// ---- IntParamField --------------------------------------------------------------------------

int IntParamField::Release(Record& record) { return SlotIn(record) ? 1 : 0; }

// A missing slot, or one holding no integer, reads as 0; `out`, when given, receives the same
// value.
std::int32_t IntParamField::GetInt(const Record& record, std::int32_t* out) const {
  const SlotValue* slot = SlotIn(record);
  const std::int32_t value = slot ? slot->AsInt().value_or(0) : 0;
  if (out) *out = value;
  return value;
}

int IntParamField::SetInt(Record& record, std::int32_t value) { return PutInSlot(record, value); }

int IntParamField::InitValue(Record& record) { return SetInt(record, 0); }

// ---- TextParamField ---------------------------------------------------------------------------

int TextParamField::Release(Record& record) { return PutInSlot(record, SlotValue::Text({})); }
// Both Release and InitValue leave an empty text, not a missing one.
int TextParamField::InitValue(Record& record) { return PutInSlot(record, SlotValue::Text({})); }

// The view points into the slot and lasts only until that slot is changed; `destination` is
// assigned only when there is a text.
std::optional<std::string_view> TextParamField::GetText(const Record& record,
                                                        std::string* destination) const {
  const auto text = TextIn(SlotIn(record));
  if (text && destination) destination->assign(*text);
  return text;
}

int TextParamField::SetText(Record& record, std::string_view text) {
  try {
    return PutInSlot(record, SlotValue::Text(text));
  } catch (const std::bad_alloc&) {
    return 0;  // the old text stays
  }
}

// The text is taken at the stored length, with no check against the slot size.
int TextParamField::LoadFromImage(std::span<const std::uint8_t> parameter, Record& record) {
  ImageParam p;
  if (!ParseImageParam(parameter, &p)) return 0;
  if ((p.keyword & kParamNumberMask) != ParamNumber()) return 0;
  return PutInSlot(record,
                   SlotValue::Text({reinterpret_cast<const char*>(p.data), std::size_t{p.length}}));
}

int TextParamField::SaveToImage(ParamImage& image, const Record& record) const {
  if (ParamNumber() == 0) return 1;
  const std::string_view text = TextIn(SlotIn(record)).value_or(std::string_view());
  // PaddedLength gives one to four zero bytes after the text. For example, 3 bytes become 4, 4
  // become 8, and an empty text becomes 4 zero bytes; the image grows by that plus 8.
  const std::size_t length = PaddedLength(text.size());
  std::uint8_t* at = GrowImage(image, length + 8);
  platform::StoreLe32(at, Flags());
  platform::StoreLe32(at + 4, static_cast<std::uint32_t>(length));
  if (!text.empty()) std::memcpy(at + 8, text.data(), text.size());
  return 1;
}

int TextParamField::ReadFromFile(ByteSource& source, Record& record, std::uint32_t,
                                 std::string_view) {
  const auto length = ReadWord(source);
  // The slot is checked before any data is read, so a record without one leaves the stream right
  // after the length word.
  if (!length || !SlotIn(record)) return 0;
  // The length is checked against the data that is there before anything is allocated for it.
  if (!HasRemaining(source, *length)) return 0;
  std::string data;
  try {
    data.resize(*length);
    if (!ReadExact(source, data.data(), data.size())) return 0;
    return PutInSlot(record, SlotValue::Text(data));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int TextParamField::WriteToFile(ByteSink& sink, const Record& record, std::string_view) const {
  if (ParamNumber() == 0) return 1;
  const auto text = TextIn(SlotIn(record));
  // A missing or empty text writes no keyword, no length and nothing else, and still succeeds.
  if (!text || text->empty()) return 1;
  // A text's bytes are followed by their NUL in memory too.
  return WriteParamHead(sink, Flags(), static_cast<std::uint32_t>(text->size() + 1)) &
         sink.Write(text->data(), text->size() + 1);
}

// ---- PathParamField ---------------------------------------------------------------------------

namespace {

// The string that a file stores for `path` and its flag word: relative to the base when the two
// share a separator, else the path unchanged.
std::string FileForm(std::string_view path, std::string_view relativeBase, std::uint32_t* flag) {
  // For example, with base "C:\a\b\" and path "C:\a\c\x.jpg", the shared prefix "C:\a\" holds two
  // separators, so flag 0 and a relative form are chosen. A path on another drive shares none and
  // is stored whole with flag 1.
  if (CountCommonSeparators(path, relativeBase) != 0) {
    *flag = 0;
    return MakeRelativePath(path, relativeBase);
  }
  *flag = 1;
  return std::string(path);
}

// What a stored path stands for: the path itself when it is absolute, else the base and it.
std::string Candidate(std::uint32_t flag, std::string_view stored, std::string_view relativeBase) {
  // A flag of 0 means relative: "C:\a\b\" and "..\c\x.jpg" give "C:\a\b\..\c\x.jpg", which
  // AlbumPath then resolves.
  if (flag != 0) return std::string(stored);
  std::string candidate(relativeBase);
  candidate += stored;
  return candidate;
}

}  // namespace

int PathParamField::TakePath(Record& record, std::string_view candidate) {
  try {
    return TakeResolvedPath(record, candidate);
  } catch (const std::bad_alloc&) {
    return 0;  // the old path stays
  }
}

// The path is stored first and the companion offset field set afterwards. If setting the offset
// fails, the new path stays in place and 0 is answered.
int PathParamField::TakeResolvedPath(Record& record, std::string_view candidate) {
  SlotValue* slot = SlotIn(record);
  if (!slot) return 0;
  std::optional<std::string> resolved = AlbumPath(candidate);
  if (!resolved) return 0;
  std::string full = std::move(*resolved);
  const auto offset = static_cast<std::int32_t>(platform::FileNameOffset(full));
  if (!PutInSlot(record, SlotValue::Text(full))) return 0;
  return !fileNameOffset_ || fileNameOffset_->SetInt(record, offset);
}

int PathParamField::LoadFromImage(std::span<const std::uint8_t> parameter, Record& record) {
  ImageParam p;
  if (!ParseImageParam(parameter, &p)) return 0;
  if ((p.keyword & kParamNumberMask) != ParamNumber()) return 0;
  // At least the 4-byte flag word must be present.
  if (p.length < 4) return 0;
  const std::uint32_t flag = platform::LoadLe32(p.data);
  const std::string_view s = UpToNul(reinterpret_cast<const char*>(p.data + 4), p.length - 4);
  // The path plus its NUL must fit a path buffer.
  if (s.size() + 1 > platform::kMaxPath) return 0;
  // Images carry full paths; a relative one has no folder to start from but the current one.
  return TakePath(record, Candidate(flag, s, {}));
}

int PathParamField::SaveToImage(ParamImage& image, const Record& record) const {
  if (ParamNumber() == 0) return 1;
  const std::string_view path = TextIn(SlotIn(record)).value_or(std::string_view());
  // The data is the flag word plus the padded path. For example, a 10-byte path pads to 12, giving
  // a length of 16 and 24 image bytes in all.
  const std::size_t length = 4 + PaddedLength(path.size());
  std::uint8_t* at = GrowImage(image, length + 8);
  platform::StoreLe32(at, Flags());
  platform::StoreLe32(at + 4, static_cast<std::uint32_t>(length));
  platform::StoreLe32(at + 8, 1);  // images always carry the full path
  if (!path.empty()) std::memcpy(at + 12, path.data(), path.size());
  return 1;
}

int PathParamField::ReadFromFile(ByteSource& source, Record& record, std::uint32_t,
                                 std::string_view relativeBase) {
  const auto length = ReadWord(source);
  if (!length) return 0;
  // The data is a flag word and at most a path buffer; a shorter length wraps and is refused too.
  if (*length - 4u > platform::kMaxPath) return 0;
  const auto flag = ReadWord(source);
  if (!flag) return 0;
  char data[platform::kMaxPath];
  // The bytes need not end in a NUL; UpToNul stops at n.
  const std::size_t n = *length - 4u;
  if (!ReadExact(source, data, n)) return 0;
  return TakePath(record, Candidate(*flag, UpToNul(data, n), relativeBase));
}

int PathParamField::WriteToFile(ByteSink& sink, const Record& record,
                                std::string_view relativeBase) const {
  if (ParamNumber() == 0) return 1;
  const auto path = TextIn(SlotIn(record));
  if (!path) return 1;
  std::uint32_t flag = 1;
  const std::string stored = FileForm(*path, relativeBase, &flag);
  // The length covers the flag word, the bytes and the NUL. For example, "..\c\x.jpg" has 10 bytes
  // and is written with length 15. An empty path shares no separator, so it is written with flag 1
  // and a lone NUL.
  return WriteParamHead(sink, Flags(), static_cast<std::uint32_t>(stored.size() + 5)) &
         WriteWord(sink, flag) & sink.Write(stored.c_str(), stored.size() + 1);
}

// Network paths are kept as given, and others are made full; either form plus its NUL must fit
// kMaxPath, or nullopt is answered.
std::optional<std::string> AlbumPath(std::string_view name) {
  // An empty path (a picture path never set) comes back empty: there is nothing to resolve.
  if (name.empty()) return std::string();
  if (platform::IsNetworkPath(name)) {
    if (name.size() + 1 > platform::kMaxPath) return std::nullopt;
    return std::string(name);
  }
  std::optional<std::string> full = platform::FullPath(name);
  if (!full || full->size() + 1 > platform::kMaxPath) return std::nullopt;
  return full;
}

int CountCommonSeparators(std::string_view path, std::string_view base) {
  // The separators are counted only in the part of base that matches path from the start, so
  // "C:\a\b\" against "C:\a\c\x.jpg" gives 2.
  const std::size_t shared =
      std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first - base.begin();
  return static_cast<int>(platform::CountSeparators(base.substr(0, shared)));
}

std::string MakeRelativePath(std::string_view path, std::string_view base) {
  const int common = CountCommonSeparators(path, base);
  if (common == 0) return std::string(path);
  // One "..\" is added for each separator of base beyond the shared ones. In the example, 3 minus
  // 2 gives a single "..\".
  const int up = static_cast<int>(platform::CountSeparators(base)) - common;
  std::string result;
  for (int i = 0; i < up; ++i) result += "..\\";
  std::size_t cut = platform::FindSeparator(path);
  // This moves `cut` to the common-th separator of path, 4 in the example, so the result is "..\"
  // followed by "c\x.jpg".
  for (int seen = 1; seen < common; ++seen) cut = platform::FindSeparator(path, cut + 1);
  result += path.substr(cut + 1);
  return result;
}

// ---- BlockParamField --------------------------------------------------------------------------

int BlockParamField::InitValue(Record& record) { return PutInSlot(record, std::int32_t{0}); }

// A slot holding the integer 0 instead of a block gives null.
const Block* BlockParamField::GetHandle(const Record& record) const {
  const SlotValue* slot = SlotIn(record);
  return slot ? slot->AsBlock() : nullptr;
}

int BlockParamField::SetHandle(Record& record, Block value) {
  // An empty block is kept as the integer 0, so GetHandle then answers null rather than an empty
  // block.
  if (value.empty()) return PutInSlot(record, std::int32_t{0});
  try {
    return PutInSlot(record, SlotValue::OfBlock(std::move(value)));
  } catch (const std::bad_alloc&) {
    return 0;  // the old block stays
  }
}

// ---- ExtraParamStore --------------------------------------------------------------------------

std::int32_t ExtraParamStore::Length(const Record& record) const {
  // The byte count lives in the companion length field; without one, the store counts as empty.
  return length_ ? length_->GetInt(record) : 0;
}

int ExtraParamStore::Release(Record& record) { return InitValue(record); }

// Any keyword is accepted, and the whole parameter, header included, is appended at the recorded
// length. For example, with 24 bytes held and a data length of 8, the block ends at 40 and the
// count becomes 40.
int ExtraParamStore::LoadFromImage(std::span<const std::uint8_t> parameter, Record& record) {
  ImageParam p;
  if (!ParseImageParam(parameter, &p)) return 0;
  SlotValue* slot = SlotIn(record);
  const std::int32_t current = Length(record);
  const std::uint64_t whole = std::uint64_t{p.length} + 8;
  // The limit is checked in 64 bits, so a length near 4 GiB cannot wrap past kMaxBytes.
  if (!slot || !length_ || current < 0 || current + whole > kMaxBytes) return 0;
  try {
    if (!slot->AsBlock()) *slot = SlotValue::OfBlock({});
    Block& block = *slot->AsBlock();
    // Bytes past the recorded count are dropped before the parameter is appended.
    block.resize(static_cast<std::size_t>(current));
    block.insert(block.end(), parameter.data(), parameter.data() + whole);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length_->SetInt(record, static_cast<std::int32_t>(current + whole));
}

int ExtraParamStore::ReadFromFile(ByteSource& source, Record& record, std::uint32_t keyword,
                                  std::string_view) {
  const auto length = ReadWord(source);
  if (!length) return 0;
  SlotValue* slot = SlotIn(record);
  const std::int32_t current = Length(record);
  // The keyword was read by the caller, so the header is rebuilt from the argument and the length
  // read here.
  const std::uint64_t whole = std::uint64_t{*length} + 8;
  if (!slot || !length_ || current < 0) return 0;
  // Both the data in the file and the store's int32 byte count must hold the parameter before
  // anything is allocated for it.
  if (!HasRemaining(source, *length) || current + whole > kMaxBytes) return 0;
  // Undoing returns the slot to the integer 0 when it had no block before; otherwise, the block is
  // cut back to its old count.
  const bool hadBlock = slot->AsBlock() != nullptr;
  try {
    if (!hadBlock) *slot = SlotValue::OfBlock({});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  Block& block = *slot->AsBlock();
  const auto at = static_cast<std::size_t>(current);
  auto undo = [&] {
    if (hadBlock) {
      block.resize(at);
    } else {
      *slot = std::int32_t{0};
    }
    return 0;
  };
  try {
    block.resize(at + whole);
  } catch (const std::bad_alloc&) {
    return undo();
  }
  // The header is written in the same little-endian layout as an image parameter, so the saves
  // below copy the bytes out unchanged.
  platform::StoreLe32(block.data() + at, keyword);
  platform::StoreLe32(block.data() + at + 4, *length);
  if (!ReadExact(source, block.data() + at + 8, *length) ||
      !length_->SetInt(record, static_cast<std::int32_t>(current + whole))) {
    return undo();
  }
  return 1;
}

int ExtraParamStore::SaveToImage(ParamImage& image, const Record& record) const {
  const std::int32_t length = Length(record);
  if (length == 0) return 1;
  const Block* block = GetHandle(record);
  // A negative count, or a block shorter than the count, is refused with nothing added; a count of
  // 0 adds nothing and succeeds.
  if (length < 0 || !block || block->size() < static_cast<std::size_t>(length)) return 0;
  std::memcpy(GrowImage(image, static_cast<std::size_t>(length)), block->data(),
              static_cast<std::size_t>(length));
  return 1;
}

int ExtraParamStore::WriteToFile(ByteSink& sink, const Record& record, std::string_view) const {
  const std::int32_t length = Length(record);
  if (length == 0) return 1;
  const Block* block = GetHandle(record);
  // A negative count, or a block shorter than the count, is refused with nothing written; a count
  // of 0 writes nothing and succeeds.
  if (length < 0 || !block || block->size() < static_cast<std::size_t>(length)) return 0;
  return sink.Write(block->data(), static_cast<std::size_t>(length));
}

// ---- HandleParamField -------------------------------------------------------------------------

int HandleParamField::Release(Record& record) { return SlotIn(record) ? 1 : 0; }

// ---- DibPairParamField ------------------------------------------------------------------------

int DibPairParamField::Release(Record& record) {
  if (!PutInSlot(record, std::int32_t{0})) return 0;  // frees the header block it held
  // The partner's block is cleared as well; a record without a partner succeeds once its own slot
  // is reset.
  return !partner_ || partner_->SetHandle(record, Block{});
}

// The integer 1 stands in the slot as a marker instead of a block.
int DibPairParamField::SetMarker(Record& record) { return PutInSlot(record, std::int32_t{1}); }

bool DibPairParamField::HoldsMarker(const Record& record) const {
  const SlotValue* slot = SlotIn(record);
  return slot && slot->AsInt() == 1;
}

// Either a block or the marker counts as a value; the integer 0 does not.
bool DibPairParamField::HoldsValue(const Record& record) const {
  return GetHandle(record) != nullptr || HoldsMarker(record);
}

}  // namespace zel
