#include "album/zel_document.h"

#include <new>
#include <string>

#include "album/zel_format.h"
#include "platform/host.h"

namespace zel {

namespace {

using namespace zel_format;

constexpr bool kExempt = true;
constexpr bool kCopied = false;

std::string_view TextOf(const ParamField& field, const Record& record) {
  return field.GetText(record).value_or(std::string_view());
}

// Stores a full path and its file-name offset in a path field and its companion; false when
// either could not be kept.
bool StorePath(const PathFields& fields, Record& record, std::string_view full) {
  const auto at = static_cast<std::int32_t>(platform::FileNameOffset(full));
  return fields.path->SetText(record, full) && fields.fileNameOffset->SetInt(record, at);
}

// Stores `name` resolved to a full path; the stored path, or nullopt with the old one kept when
// the name has no full path of at most 259 bytes.
std::optional<std::string_view> SetPath(const PathFields& fields, Record& record,
                                        std::string_view name) {
  auto full = AlbumPath(name);
  if (!full || !StorePath(fields, record, *full)) return std::nullopt;
  return TextOf(*fields.path, record);
}

}  // namespace

ZelDocument::ZelDocument() {
  // Header: the order of these calls is the order of the slots, of the stored parameters and of
  // the field indexes in messages.
  cover_ = headerSchema_.Add<IntParamField>(kCoverParam, kCopied);
  title_ = headerSchema_.Add<TextParamField>(kTitleParam, kCopied);
  albumPath_ = headerSchema_.AddPath(kAlbumPathParam, kExempt);
  savedAs_ = headerSchema_.AddPath(0, kExempt);
  headerSchema_.AddStore(kHeaderStoreNumber);

  itemPath_ = itemSchema_.AddPath(kPicturePathParam, kCopied);
  caption_ = itemSchema_.Add<TextParamField>(kCaptionParam, kCopied);
  itemSchema_.AddStore(kItemStoreNumber);
  itemSchema_.Add<IntParamField>(kKeptValueParam, kCopied);
}

ZelDocument::~ZelDocument() {
  // Records own their values, so dropping the list and the header frees every string, store
  // and thumbnail; releasing first keeps the fields' own rules (a DIB pair frees its partner).
  // Nobody is left to hear of a value that would not go.
  for (std::uint32_t i = items_.Count(); i-- > 0;) {
    static_cast<void>(itemSchema_.ReleaseRecord(*items_.At(i)));
  }
  static_cast<void>(headerSchema_.ReleaseRecord(HeaderRecord()));
}

// ---- Items ----------------------------------------------------------------------------------

std::uint32_t ZelDocument::AppendItemRecord() {
  std::uint32_t index = kNoItem;
  try {
    index = items_.Add(itemSchema_.NewRecord());
    if (index != kNoItem && !itemSchema_.InitRecord(*items_.At(index))) {
      DropNewItem(index);
      return kNoItem;
    }
  } catch (const std::bad_alloc&) {
    DropNewItem(index);
    return kNoItem;
  }
  return index;
}

void ZelDocument::DropNewItem(std::uint32_t index) {
  if (Record* record = items_.At(index)) {
    // The item goes whatever its values say; none of them is shared with another record.
    static_cast<void>(itemSchema_.ReleaseRecord(*record));
    static_cast<void>(items_.Remove(index));
  }
}

std::uint32_t ZelDocument::AddItem(std::string_view path) {
  std::uint32_t index = kNoItem;
  try {
    auto full = AlbumPath(path);
    if (!full) return kNoItem;
    index = AppendItemRecord();
    if (index == kNoItem) return kNoItem;
    if (!StorePath(itemPath_, *items_.At(index), *full)) {
      DropNewItem(index);
      return kNoItem;
    }
  } catch (const std::bad_alloc&) {
    DropNewItem(index);
    return kNoItem;
  }
  return index;
}

int ZelDocument::RemoveItem(std::uint32_t index) {
  Record* record = items_.At(index);
  if (!record) return 0;
  const std::int64_t cover = GetCoverIndex();
  if (cover == index) {
    SetCoverIndex(0);
  } else if (cover > index) {
    SetCoverIndex(static_cast<std::int32_t>(cover - 1));
  }
  const int released = itemSchema_.ReleaseRecord(*record);
  const int removed = items_.Remove(index);
  return released & removed;
}

int ZelDocument::Clear() {
  for (std::uint32_t i = items_.Count(); i-- > 0;) {
    if (!RemoveItem(i)) return 0;
  }
  return headerSchema_.ResetRecord();
}

int ZelDocument::SwapItems(std::uint32_t a, std::uint32_t b) {
  if (a >= items_.Count() || b >= items_.Count()) return 0;
  if (a == b) return 1;
  const int swapped = items_.Swap(a, b);
  if (swapped) {
    const std::int64_t cover = GetCoverIndex();
    if (cover == a) {
      SetCoverIndex(static_cast<std::int32_t>(b));
    } else if (cover == b) {
      SetCoverIndex(static_cast<std::int32_t>(a));
    }
  }
  return swapped;
}

std::optional<std::string_view> ZelDocument::SetItemPath(std::uint32_t index,
                                                         std::string_view name) {
  Record* record = items_.At(index);
  if (!record) return std::nullopt;
  return SetPath(itemPath_, *record, name);
}

std::optional<std::string_view> ZelDocument::GetItemPath(std::uint32_t index) const {
  const Record* record = items_.At(index);
  if (!record) return std::nullopt;
  return TextOf(*itemPath_.path, *record);
}

std::uint32_t ZelDocument::FindItemByPath(std::string_view name) const {
  for (std::uint32_t i = 0; i < items_.Count(); ++i) {
    if (platform::EqualIgnoringAsciiCase(TextOf(*itemPath_.path, *items_.At(i)), name)) return i;
  }
  return kNoItem;
}

std::optional<std::string_view> ZelDocument::GetItemCaption(std::uint32_t index) const {
  const Record* record = items_.At(index);
  if (!record) return std::nullopt;
  return TextOf(*caption_, *record);
}

int ZelDocument::SetItemCaption(std::uint32_t index, std::string_view caption) {
  Record* record = items_.At(index);
  return record ? caption_->SetText(*record, caption) : 0;
}

// ---- Copies ---------------------------------------------------------------------------------

std::uint32_t ZelDocument::ImportItem(const ZelDocument& other, std::uint32_t index) {
  const auto path = other.GetItemPath(index);
  if (!path) return kNoItem;
  // An album never receives the same picture file twice by import.
  if (FindItemByPath(*path) != kNoItem) return kNoItem;

  AlbumOperation operation(notifier_);
  std::uint32_t added = kNoItem;
  try {
    ParamImage image;
    other.itemSchema_.SaveToImage(image, *other.items_.At(index), operation);
    added = AppendItemRecord();
    if (added == kNoItem) return kNoItem;
    if (!operation.Failed()) itemSchema_.LoadFromImage(image.bytes, *items_.At(added), operation);
  } catch (const std::bad_alloc&) {
    operation.MarkFailed();
  }
  if (operation.Failed()) {
    // No half-copied item stays behind; the cover index is not this item's business.
    DropNewItem(added);
    return kNoItem;
  }
  return added;
}

int ZelDocument::CopyHeader(const ZelDocument& other) {
  try {
    return CopyHeaderFrom(other);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int ZelDocument::CopyHeaderFrom(const ZelDocument& other) {
  // The album's own path belongs to this album: it survives the emptying and is not copied. It
  // is set aside as it is held, so that keeping it cannot fail.
  const std::int32_t pathSlot = albumPath_.path->SlotOffset();
  SlotValue ownPath = std::move(*HeaderRecord().Slot(pathSlot));
  const std::int32_t ownOffset = GetFileNameOffset();
  const bool cleared = Clear();
  *HeaderRecord().Slot(pathSlot) = std::move(ownPath);
  if (!cleared || !albumPath_.fileNameOffset->SetInt(HeaderRecord(), ownOffset)) return 0;

  AlbumOperation operation(notifier_);
  ParamImage image;
  other.headerSchema_.SaveToImage(image, other.HeaderRecord(), operation);
  if (operation.Failed()) return 0;
  headerSchema_.LoadFromImage(image.bytes, HeaderRecord(), operation);
  if (operation.Failed()) return 0;
  SetCoverIndex(0);
  return 1;
}

// ---- Header values --------------------------------------------------------------------------

std::optional<std::string_view> ZelDocument::SetFileName(std::string_view name) {
  return SetPath(albumPath_, HeaderRecord(), name);
}

std::string_view ZelDocument::GetFileName() const {
  return TextOf(*albumPath_.path, HeaderRecord());
}

std::int32_t ZelDocument::GetFileNameOffset() const {
  return albumPath_.fileNameOffset->GetInt(HeaderRecord());
}

std::optional<std::size_t> ZelDocument::FileNameStart() const {
  // The offset is ours, but it is checked all the same: a path and its offset are two slots.
  const std::int32_t offset = GetFileNameOffset();
  if (offset < 0 || static_cast<std::size_t>(offset) > GetFileName().size()) return std::nullopt;
  return static_cast<std::size_t>(offset);
}

std::string_view ZelDocument::GetFileNamePart() const {
  const std::optional<std::size_t> start = FileNameStart();
  return start ? GetFileName().substr(*start) : std::string_view();
}

std::string_view ZelDocument::GetFolder() const {
  const std::optional<std::size_t> start = FileNameStart();
  return start ? GetFileName().substr(0, *start) : std::string_view();
}

std::optional<std::string_view> ZelDocument::SetSavedAsPath(std::string_view path) {
  return SetPath(savedAs_, HeaderRecord(), path);
}

std::string_view ZelDocument::GetSavedAsPath() const {
  return TextOf(*savedAs_.path, HeaderRecord());
}

std::string_view ZelDocument::GetTitle() const { return TextOf(*title_, HeaderRecord()); }

std::string_view ZelDocument::SetTitle(std::string_view title) {
  // A title that cannot be kept leaves the old one, which is what the caller gets back.
  static_cast<void>(title_->SetText(HeaderRecord(), title));
  return GetTitle();
}

std::int32_t ZelDocument::GetCoverIndex() const { return cover_->GetInt(HeaderRecord()); }

void ZelDocument::SetCoverIndex(std::int32_t index) {
  // The header's own schema made the slot: a number always fits in it.
  static_cast<void>(cover_->SetInt(HeaderRecord(), index));
}

// ---- ZelPictureDocument -----------------------------------------------------------------------

ZelPictureDocument::ZelPictureDocument() {
  RecordSchema& items = MutableItemSchema();
  picture_.thumbnail = items.Add<DibPairParamField>(0, kExempt);
  picture_.thumbnailPixels = items.Add<HandleParamField>(0, kExempt);
  // Two slots that stay 0; they keep the later fields at their indexes, which messages show.
  items.Add<IntParamField>(0, kExempt);
  items.Add<IntParamField>(0, kExempt);
  picture_.infoFlags = items.Add<IntParamField>(0, kCopied);
  picture_.height = items.Add<IntParamField>(0, kCopied);
  picture_.width = items.Add<IntParamField>(0, kCopied);
  picture_.bitCount = items.Add<IntParamField>(0, kCopied);
  picture_.fileSizeHigh = items.Add<IntParamField>(0, kCopied);
  picture_.fileSizeLow = items.Add<IntParamField>(0, kCopied);
  picture_.writeTimeHigh = items.Add<IntParamField>(0, kCopied);
  picture_.writeTimeLow = items.Add<IntParamField>(0, kCopied);
  picture_.keptText = items.Add<TextParamField>(kKeptTextParam, kCopied);
  picture_.transformCode = items.Add<IntParamField>(kTransformCodeParam, kCopied);
  picture_.thumbnail->SetPartner(picture_.thumbnailPixels);
}

int ZelPictureDocument::RemoveItem(std::uint32_t index) {
  // Whatever the thumbnail's slot still holds goes with the item's record.
  if (Record* record = ItemRecord(index)) static_cast<void>(picture_.thumbnail->Release(*record));
  return ZelDocument::RemoveItem(index);
}

std::int32_t ZelPictureDocument::GetTransformCode(std::uint32_t index) const {
  const Record* record = ItemRecord(index);
  return record ? picture_.transformCode->GetInt(*record) : -1;
}

int ZelPictureDocument::SetTransformCode(std::uint32_t index, std::int32_t code) {
  Record* record = ItemRecord(index);
  return record ? picture_.transformCode->SetInt(*record, code) : 0;
}

int ZelPictureDocument::HasThumbnail(std::uint32_t index) const {
  const Record* record = ItemRecord(index);
  return record && picture_.thumbnail->HoldsValue(*record) ? 1 : 0;
}

}  // namespace zel
