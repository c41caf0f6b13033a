/*
 * Implements record schemas: fields are appended in order, each taking the next slot offset, and
 * every whole-record operation loops over them. Writing and image saving run each field and report
 * failures against the shared AlbumOperation. Reading hands one parameter to the field that claims
 * its number or, when none does, to every extra-parameter store. Images are a run of keyword,
 * length and data entries closed by a terminator word. OwnedRecordSchema keeps its single record
 * grown and initialised as fields are added.
 */
#include "album/record_schema.h"

#include "platform/byte_order.h"

namespace zel {

void RecordSchema::AddField(std::unique_ptr<ParamField> field) {
  // The slot starts at the size before this field is added: the first field gets 0, the second
  // gets the first's SlotSize.
  field->SetSlotOffset(recordSize_);
  recordSize_ += field->SlotSize();
  fields_.push_back(std::move(field));
}

PathFields RecordSchema::AddPath(std::uint32_t number, bool copyExempt) {
  PathFields added;
  added.path = Add<PathParamField>(number, copyExempt);
  // Added straight after the path, the offset field takes the next slot; its number 0 keeps
  // FindField from ever returning it.
  added.fileNameOffset = Add<IntParamField>(0, true);
  added.path->SetFileNameOffsetField(added.fileNameOffset);
  return added;
}

StoreFields RecordSchema::AddStore(std::uint32_t number) {
  StoreFields added;
  added.store = Add<ExtraParamStore>(number, false);
  added.length = Add<IntParamField>(0, true);
  added.store->SetLengthField(added.length);
  return added;
}

std::int32_t RecordSchema::FindField(std::uint32_t number) const {
  // Number 0 belongs only to the helper fields of paths and stores, which must never receive a
  // parameter.
  if (number == 0) return -1;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i]->ParamNumber() == number) return static_cast<std::int32_t>(i);
  }
  return -1;
}

int RecordSchema::InitRecord(Record& record) const {
  record.Grow(recordSize_);
  int ok = 1;
  for (const auto& field : fields_) {
    // No early stop: every field gets its value even after a failure, unlike ReleaseRecord below.
    if (!field->InitValue(record)) ok = 0;
  }
  return ok;
}

int RecordSchema::ReleaseRecord(Record& record) const {
  for (const auto& field : fields_) {
    if (!field->Release(record)) return 0;
  }
  return 1;
}

int RecordSchema::StoredSize(const Record& record, std::string_view relativeBase) const {
  int size = 0;
  for (const auto& field : fields_) size += field->StoredSize(record, relativeBase);
  return size;
}

template <class Store>
void RecordSchema::StoreEach(ParamMessage message, AlbumOperation& operation, Store store) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!store(*fields_[i])) {
      // The reported index is the field's position in fields_, counted from 0.
      ReportParamFailure(operation, message, static_cast<std::uint32_t>(i),
                         fields_[i]->ParamNumber());
    }
  }
}

template <class Take>
bool RecordSchema::Deliver(std::uint32_t number, ParamMessage claimedMessage,
                           ParamMessage foreignMessage, std::uint32_t shownNumber,
                           AlbumOperation& operation, Take take) const {
  const std::int32_t index = FindField(number);
  if (index >= 0) {
    if (!take(*fields_[static_cast<std::size_t>(index)])) {
      ReportParamFailure(operation, claimedMessage, static_cast<std::uint32_t>(index), shownNumber);
    }
    return true;
  }
  // No field claims the number, so each store field, recognised by its number, is offered the
  // parameter; with no store in the schema, taken stays false.
  bool taken = false;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!IsStoreNumber(fields_[i]->ParamNumber())) continue;
    taken = true;
    if (!take(*fields_[i])) {
      ReportParamFailure(operation, foreignMessage, static_cast<std::uint32_t>(i), shownNumber);
    }
  }
  return taken;
}

void RecordSchema::WriteRecord(ByteSink& sink, const Record& record, std::string_view relativeBase,
                               AlbumOperation& operation) const {
  StoreEach(ParamMessage::kFileWrite, operation,
            [&](const ParamField& field) { return field.WriteToFile(sink, record, relativeBase); });
}

void RecordSchema::ReadParam(ByteSource& source, Record& record, std::uint32_t keyword,
                             std::string_view relativeBase, AlbumOperation& operation) const {
  // Only the number part is used for lookup; ReadFromFile still receives the whole keyword with
  // its flag bits.
  const std::uint32_t number = keyword & kParamNumberMask;
  // The stores' own numbers are dropped: reading one back would nest a store in a store.
  const bool taken = !IsStoreNumber(number) &&
                     Deliver(number, ParamMessage::kFileReadField, ParamMessage::kFileReadForeign,
                             number, operation, [&](ParamField& field) {
                               return field.ReadFromFile(source, record, keyword, relativeBase);
                             });
  // A parameter nobody takes is still consumed, so that the reader stays in step.
  // A skip that fails leaves the reader at the end, so the next read fails and the load reports
  // the damage there.
  if (!taken) {
    // The length word is read even when nothing takes the parameter, so the skip covers exactly
    // its data.
    if (const auto length = ReadWord(source)) static_cast<void>(source.Skip(*length));
  }
}

void RecordSchema::SaveToImage(ParamImage& image, const Record& record,
                               AlbumOperation& operation) const {
  StoreEach(ParamMessage::kImageSave, operation,
            [&](const ParamField& field) { return field.SaveToImage(image, record); });
  // The terminator's four bytes go at image.used, right after what the fields wrote.
  image.bytes.resize(image.used + 4);
  platform::StoreLe32(image.bytes.data() + image.used, kImageTerminator);
}

void RecordSchema::LoadFromImage(std::span<const std::uint8_t> image, Record& record,
                                 AlbumOperation& operation) const {
  std::size_t at = 0;
  for (;;) {
    // Each check subtracts from the bytes left instead of adding to at, so no length can overflow
    // it: with 20 bytes and at 12, 8 are left and any length above 0 breaks.
    if (image.size() - at < 4) break;
    const std::uint32_t keyword = platform::LoadLe32(image.data() + at);
    if (keyword == kImageTerminator) return;
    if (image.size() - at < 8) break;
    const std::uint32_t length = platform::LoadLe32(image.data() + at + 4);
    if (length > image.size() - at - 8) break;
    // The span starts at the keyword, so the field sees keyword, length and data.
    const auto parameter = image.subspan(at);
    if ((keyword & kCopyExemptBit) == 0) {
      Deliver(keyword & kParamNumberMask, ParamMessage::kImageLoadField,
              ParamMessage::kImageLoadForeign, keyword, operation,
              [&](ParamField& field) { return field.LoadFromImage(parameter, record); });
    }
    // Widening length first keeps the sum from wrapping; copy-exempt parameters are stepped over
    // the same way.
    at += 8 + std::size_t{length};
  }
  // An image always ends with its terminator; one that runs out first was not made by a schema
  // and cannot be trusted to have copied the whole record.
  operation.MarkFailed();
}

void OwnedRecordSchema::AddField(std::unique_ptr<ParamField> field) {
  ParamField* added = field.get();
  RecordSchema::AddField(std::move(field));
  // The base call has already added the field's size, so growing to RecordSize now covers its
  // slot.
  record_.Grow(RecordSize());
  // The record has just grown the field's slot, so the value has its place.
  static_cast<void>(added->InitValue(record_));
}

int OwnedRecordSchema::ResetRecord() {
  // Both steps always run; & gives 1 only when each returned 1.
  const int released = ReleaseRecord(record_);
  const int initialised = InitRecord(record_);
  return released & initialised;
}

}  // namespace zel
