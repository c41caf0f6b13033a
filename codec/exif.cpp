#include "codec/exif.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/byte_order.h"

namespace zel::exif {
namespace {

constexpr std::array<std::uint8_t, 6> kExifHeader = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kTiffStart = kExifHeader.size();
constexpr std::size_t kTiffHeaderBytes = 8;
constexpr std::size_t kEntryBytes = 12;

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagStripOffsets = 0x0111;
constexpr std::uint16_t kTagStripByteCounts = 0x0117;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;  // JPEGInterchangeFormat
constexpr std::uint16_t kTagThumbnailLength = 0x0202;  // JPEGInterchangeFormatLength
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagGpsIfd = 0x8825;
constexpr std::uint16_t kTagPixelWidth = 0xA002;   // PixelXDimension, in the EXIF IFD
constexpr std::uint16_t kTagPixelHeight = 0xA003;  // PixelYDimension
constexpr std::array<std::uint16_t, 3> kSubIfdTags = {kTagExifIfd, kTagGpsIfd,
                                                      0xA005};  // EXIF, GPS, interop

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeIfd = 13;

// Bytes per value of each TIFF type; 0 for types unknown here.
std::uint64_t TypeSize(std::uint16_t type) {
  constexpr std::array<std::uint8_t, 14> kSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < kSizes.size() ? kSizes[type] : 0;
}

// The TIFF structure: offsets count from its header.
class Tiff {
 public:
  Tiff(std::span<const std::uint8_t> bytes, bool bigEndian)
      : bytes_(bytes), bigEndian_(bigEndian) {}

  bool Contains(std::uint64_t begin, std::uint64_t length) const {
    return begin <= bytes_.size() && length <= bytes_.size() - begin;
  }
  // Callers check the bytes with Contains first.
  std::uint16_t U16(std::uint64_t at) const {
    const std::uint8_t* p = bytes_.data() + at;
    return bigEndian_ ? platform::LoadBe16(p) : platform::LoadLe16(p);
  }
  std::uint32_t U32(std::uint64_t at) const {
    const std::uint8_t* p = bytes_.data() + at;
    return bigEndian_ ? platform::LoadBe32(p) : platform::LoadLe32(p);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool bigEndian_;
};

// Where bytes of the structure lie, as one span from the first to the last.
struct Extent {
  std::uint64_t begin = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t end = 0;

  void Add(std::uint64_t from, std::uint64_t length) {
    if (length == 0) return;
    begin = std::min(begin, from);
    end = std::max(end, from + length);
  }
  void Add(const Extent& other) {
    if (other.end > 0) Add(other.begin, other.end - other.begin);
  }
};

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint64_t field;  // where its value, or the offset of its value, lies
};

// The entries of the table at `offset`, when the whole table (count, entries, link) lies inside.
class IfdTable {
 public:
  static std::optional<IfdTable> At(const Tiff& tiff, std::uint64_t offset) {
    if (!tiff.Contains(offset, 2)) return std::nullopt;
    const IfdTable table(tiff, offset, tiff.U16(offset));
    if (!tiff.Contains(offset, table.Bytes())) return std::nullopt;
    return table;
  }

  std::uint16_t Count() const { return count_; }
  std::uint64_t Bytes() const { return 2 + kEntryBytes * count_ + 4; }
  std::uint64_t LinkAt() const { return offset_ + 2 + kEntryBytes * count_; }
  Entry operator[](std::uint16_t i) const {
    const std::uint64_t at = offset_ + 2 + kEntryBytes * i;
    return {tiff_.U16(at), tiff_.U16(at + 2), tiff_.U32(at + 4), at + 8};
  }

 private:
  IfdTable(const Tiff& tiff, std::uint64_t offset, std::uint16_t count)
      : tiff_(tiff), offset_(offset), count_(count) {}

  const Tiff& tiff_;
  std::uint64_t offset_;
  std::uint16_t count_;
};

// The bytes of an entry's values that lie outside its table: none when they fit in its field or
// its type is unknown here; nullopt when they lie outside the structure.
std::optional<Extent> OutsideValues(const Tiff& tiff, const Entry& entry) {
  const std::uint64_t bytes = entry.count * TypeSize(entry.type);
  Extent values;
  if (bytes <= 4) return values;
  const std::uint32_t offset = tiff.U32(entry.field);
  if (!tiff.Contains(offset, bytes)) return std::nullopt;
  values.Add(offset, bytes);
  return values;
}

// Value `i` of a SHORT, LONG or IFD entry, when it lies inside the structure.
std::optional<std::uint32_t> Element(const Tiff& tiff, const Entry& entry, std::uint32_t i) {
  if (entry.type != kTypeShort && entry.type != kTypeLong && entry.type != kTypeIfd) {
    return std::nullopt;
  }
  if (i >= entry.count) return std::nullopt;
  const std::uint64_t size = TypeSize(entry.type);
  const std::uint64_t start = entry.count * size <= 4 ? entry.field : tiff.U32(entry.field);
  const std::uint64_t at = start + i * size;
  if (!tiff.Contains(at, size)) return std::nullopt;
  return size == 2 ? tiff.U16(at) : tiff.U32(at);
}

// The first entry of `tag` in the table.
std::optional<Entry> Find(const IfdTable& table, std::uint16_t tag) {
  for (std::uint16_t i = 0; i < table.Count(); ++i) {
    if (table[i].tag == tag) return table[i];
  }
  return std::nullopt;
}

// Checks the table at `offset`, the values it points to and, `depth` levels down, the EXIF, GPS
// and interoperability tables below it; widens `extent` over all of them.
bool CheckIfd(const Tiff& tiff, std::uint64_t offset, int depth, Extent& extent) {
  const std::optional<IfdTable> table = IfdTable::At(tiff, offset);
  if (!table) return false;
  extent.Add(offset, table->Bytes());
  for (std::uint16_t i = 0; i < table->Count(); ++i) {
    const Entry entry = (*table)[i];
    const std::optional<Extent> values = OutsideValues(tiff, entry);
    if (!values) return false;
    extent.Add(*values);
    if (depth > 0 && std::ranges::find(kSubIfdTags, entry.tag) != kSubIfdTags.end()) {
      const std::optional<std::uint32_t> below = Element(tiff, entry, 0);
      if (!below || !CheckIfd(tiff, *below, depth - 1, extent)) return false;
    }
  }
  return true;
}

// Widens `extent` over the thumbnail's data, as JPEG and as strips: false when it lies outside.
bool CheckThumbnail(const Tiff& tiff, const IfdTable& ifd1, Extent& extent) {
  const std::optional<Entry> jpegOffset = Find(ifd1, kTagThumbnailOffset);
  const std::optional<Entry> jpegLength = Find(ifd1, kTagThumbnailLength);
  if (jpegOffset && jpegLength) {
    const auto offset = Element(tiff, *jpegOffset, 0);
    const auto length = Element(tiff, *jpegLength, 0);
    if (!offset || !length || !tiff.Contains(*offset, *length)) return false;
    extent.Add(*offset, *length);
  }
  const std::optional<Entry> strips = Find(ifd1, kTagStripOffsets);
  const std::optional<Entry> stripBytes = Find(ifd1, kTagStripByteCounts);
  if (strips || stripBytes) {
    if (!strips || !stripBytes || strips->count != stripBytes->count) return false;
    // Each count was checked with its values: the loop is as long as the structure allows.
    for (std::uint32_t i = 0; i < strips->count; ++i) {
      const auto offset = Element(tiff, *strips, i);
      const auto length = Element(tiff, *stripBytes, i);
      if (!offset || !length || !tiff.Contains(*offset, *length)) return false;
      extent.Add(*offset, *length);
    }
  }
  return true;
}

void ReadOrientation(const Tiff& tiff, const IfdTable& ifd0, ExifBlock& block) {
  const std::optional<Entry> entry = Find(ifd0, kTagOrientation);
  if (!entry || entry->type != kTypeShort || entry->count < 1) return;
  const std::uint16_t value = tiff.U16(entry->field);
  block.orientation = value >= 1 && value <= 8 ? value : 0;
  block.orientationAt = kTiffStart + entry->field;
}

// The GPS IFD below IFD0's entry `entry`, which CheckIfd accepted: where its table and values lie.
void ReadGps(const Tiff& tiff, const Entry& entry, std::uint16_t index, ExifBlock& block) {
  const std::uint32_t tableAt = *Element(tiff, entry, 0);
  const IfdTable gps = *IfdTable::At(tiff, tableAt);
  block.gpsEntries.push_back(index);
  block.gpsBytes.emplace_back(kTiffStart + tableAt, gps.Bytes());
  for (std::uint16_t i = 0; i < gps.Count(); ++i) {
    const Extent values = *OutsideValues(tiff, gps[i]);
    if (values.end > 0) {
      block.gpsBytes.emplace_back(kTiffStart + values.begin, values.end - values.begin);
    }
  }
}

// The EXIF IFD's entries that give the picture's size, when each holds one SHORT or LONG.
void ReadPixelSize(const Tiff& tiff, const Entry& entry, ExifBlock& block) {
  const std::optional<IfdTable> table = IfdTable::At(tiff, *Element(tiff, entry, 0));
  for (const auto& [tag, at] : {std::pair{kTagPixelWidth, &block.pixelWidthAt},
                                std::pair{kTagPixelHeight, &block.pixelHeightAt}}) {
    const std::optional<Entry> size = Find(*table, tag);
    if (size && size->count == 1 && (size->type == kTypeShort || size->type == kTypeLong)) {
      *at = kTiffStart + size->field - 8;
    }
  }
}

// What IFD0 points to below it, once CheckIfd accepted the whole.
void ReadSubIfds(const Tiff& tiff, const IfdTable& ifd0, ExifBlock& block) {
  for (std::uint16_t i = 0; i < ifd0.Count(); ++i) {
    const Entry entry = ifd0[i];
    if (entry.tag == kTagGpsIfd) ReadGps(tiff, entry, i, block);
    if (entry.tag == kTagExifIfd && !block.pixelWidthAt && !block.pixelHeightAt) {
      ReadPixelSize(tiff, entry, block);
    }
  }
}

// Numbers stored in the block's byte order.
class Writer {
 public:
  Writer(std::vector<std::uint8_t>& bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

  bool Fits(std::size_t at, std::size_t length) const {
    return at <= bytes_.size() && length <= bytes_.size() - at;
  }
  void Put16(std::size_t at, std::uint16_t value) {
    big_ ? platform::StoreBe16(&bytes_[at], value) : platform::StoreLe16(&bytes_[at], value);
  }
  void Put32(std::size_t at, std::uint32_t value) {
    big_ ? platform::StoreBe32(&bytes_[at], value) : platform::StoreLe32(&bytes_[at], value);
  }
  std::uint16_t Get16(std::size_t at) const {
    return big_ ? platform::LoadBe16(&bytes_[at]) : platform::LoadLe16(&bytes_[at]);
  }

  // An entry of one SHORT or LONG set to `value`, as a SHORT when it was one and the value fits.
  void SetSize(std::size_t entryAt, std::uint32_t value) {
    if (!Fits(entryAt, kEntryBytes)) return;
    if (Get16(entryAt + 2) == kTypeShort && value <= UINT16_MAX) {
      Put32(entryAt + 8, 0);
      Put16(entryAt + 8, static_cast<std::uint16_t>(value));  // left-justified in its field
    } else {
      Put16(entryAt + 2, kTypeLong);
      Put32(entryAt + 8, value);
    }
  }

  // Takes entry `index` out of the table at `tableAt`: the entries after it and the link move up.
  void RemoveEntry(std::size_t tableAt, std::uint16_t index) {
    if (!Fits(tableAt, 2)) return;
    const std::uint16_t count = Get16(tableAt);
    const std::size_t end = tableAt + 2 + kEntryBytes * count + 4;
    const std::size_t entryAt = tableAt + 2 + kEntryBytes * index;
    if (index >= count || !Fits(tableAt, end - tableAt)) return;
    std::memmove(&bytes_[entryAt], &bytes_[entryAt + kEntryBytes], end - entryAt - kEntryBytes);
    std::memset(&bytes_[end - kEntryBytes], 0, kEntryBytes);
    Put16(tableAt, static_cast<std::uint16_t>(count - 1));
  }

  void Zero(std::size_t at, std::size_t length) {
    if (at >= bytes_.size()) return;
    std::memset(&bytes_[at], 0, std::min(length, bytes_.size() - at));
  }

 private:
  std::vector<std::uint8_t>& bytes_;
  bool big_;
};

}  // namespace

bool IsExifPayload(std::span<const std::uint8_t> payload) {
  return payload.size() >= kExifHeader.size() &&
         std::equal(kExifHeader.begin(), kExifHeader.end(), payload.begin());
}

std::optional<ExifBlock> ParseExif(std::span<const std::uint8_t> payload) {
  if (!IsExifPayload(payload) || payload.size() < kTiffStart + kTiffHeaderBytes) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> bytes = payload.subspan(kTiffStart);
  ExifBlock block;
  if (bytes[0] == 'M' && bytes[1] == 'M') {
    block.bigEndian = true;
  } else if (bytes[0] != 'I' || bytes[1] != 'I') {
    return std::nullopt;
  }
  const Tiff tiff(bytes, block.bigEndian);
  if (tiff.U16(2) != 42) return std::nullopt;

  // IFD0 and the tables below it: what stays.
  const std::uint32_t ifd0Offset = tiff.U32(4);
  Extent kept;
  kept.Add(0, kTiffHeaderBytes);
  if (!CheckIfd(tiff, ifd0Offset, 2, kept)) return std::nullopt;
  const IfdTable ifd0 = *IfdTable::At(tiff, ifd0Offset);
  ReadOrientation(tiff, ifd0, block);
  ReadSubIfds(tiff, ifd0, block);
  block.ifd0At = kTiffStart + ifd0Offset;
  block.ifd1LinkAt = kTiffStart + ifd0.LinkAt();
  block.lengthWithoutThumbnail = payload.size();

  // IFD1 and the thumbnail: what goes.
  const std::uint32_t ifd1Offset = tiff.U32(ifd0.LinkAt());
  if (ifd1Offset == 0) return block;
  block.hasIfd1 = true;
  Extent thumbnail;
  if (!CheckIfd(tiff, ifd1Offset, 0, thumbnail) ||
      !CheckThumbnail(tiff, *IfdTable::At(tiff, ifd1Offset), thumbnail)) {
    return std::nullopt;
  }
  if (thumbnail.begin >= kept.end) block.lengthWithoutThumbnail = kTiffStart + thumbnail.begin;
  return block;
}

std::optional<std::vector<std::uint8_t>> RewriteExif(std::span<const std::uint8_t> payload,
                                                     const ExifBlock& block,
                                                     const ExifChanges& changes) {
  const std::size_t length = std::min(block.lengthWithoutThumbnail, payload.size());
  std::vector<std::uint8_t> out(payload.begin(),
                                payload.begin() + static_cast<std::ptrdiff_t>(length));
  Writer writer(out, block.bigEndian);
  if (block.hasIfd1 && writer.Fits(block.ifd1LinkAt, 4)) writer.Put32(block.ifd1LinkAt, 0);
  if (changes.upright && block.orientationAt && writer.Fits(*block.orientationAt, 2)) {
    writer.Put16(*block.orientationAt, 1);
  }
  if (changes.pixelSize) {
    if (block.pixelWidthAt) writer.SetSize(*block.pixelWidthAt, changes.pixelSize->first);
    if (block.pixelHeightAt) writer.SetSize(*block.pixelHeightAt, changes.pixelSize->second);
  }
  // Last: the entries of IFD0 after the GPS entry move, and with them the places noted above.
  if (changes.dropGps) {
    for (const auto& [at, bytes] : block.gpsBytes) writer.Zero(at, bytes);
    for (auto entry = block.gpsEntries.rbegin(); entry != block.gpsEntries.rend(); ++entry) {
      writer.RemoveEntry(block.ifd0At, *entry);
    }
  }
  const std::optional<ExifBlock> written = ParseExif(out);
  if (!written || (changes.dropGps && !written->gpsEntries.empty())) return std::nullopt;
  return out;
}

}  // namespace zel::exif
