#include "album/record_schema.h"

namespace zel {

int RecordSchema::AddField(std::unique_ptr<ParamField> field) {
  if (!field) return 0;
  field->SetSlotOffset(recordSize_);
  recordSize_ += field->SlotSize();
  fields_.push_back(std::move(field));
  return 1;
}

std::int32_t RecordSchema::FindField(std::uint32_t number) const {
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

int RecordSchema::StoredSize(const Record& record) const {
  int size = 0;
  for (const auto& field : fields_) size += field->StoredSize(record);
  return size;
}

int RecordSchema::WriteRecord(ByteSink& sink, const Record& record,
                              AlbumOperation& operation) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i]->WriteToFile(sink, record)) {
      ReportParamFailure(operation, ParamMessage::kFileWrite, static_cast<std::uint32_t>(i),
                         fields_[i]->ParamNumber());
    }
  }
  return 1;
}

int RecordSchema::ReadParam(ByteSource& source, Record& record, std::uint32_t keyword,
                            AlbumOperation& operation) const {
  const std::uint32_t number = keyword & kParamNumberMask;
  if (IsStoreNumber(number)) {
    // The stores' own numbers are dropped: reading one back would nest a store in a store.
    if (const auto length = ReadWord(source)) source.Skip(*length);
    return 1;
  }
  const std::int32_t index = FindField(number);
  if (index >= 0) {
    if (!fields_[static_cast<std::size_t>(index)]->ReadFromFile(source, record)) {
      ReportParamFailure(operation, ParamMessage::kFileReadField, static_cast<std::uint32_t>(index),
                         number);
    }
    return 1;
  }
  bool kept = false;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    ParamField& field = *fields_[i];
    if (!IsStoreNumber(field.ParamNumber())) continue;
    kept = true;
    if (auto* store = dynamic_cast<ExtraParamStore*>(&field)) store->SetCurrentKeyword(keyword);
    if (!field.ReadFromFile(source, record)) {
      ReportParamFailure(operation, ParamMessage::kFileReadForeign, static_cast<std::uint32_t>(i),
                         number);
    }
  }
  // Without a store the parameter is still consumed, so that the reader stays in step.
  if (!kept) {
    if (const auto length = ReadWord(source)) source.Skip(*length);
  }
  return 1;
}

int RecordSchema::SaveToImage(ParamImage& image, const Record& record,
                              AlbumOperation& operation) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i]->SaveToImage(image, record)) {
      ReportParamFailure(operation, ParamMessage::kImageSave, static_cast<std::uint32_t>(i),
                         fields_[i]->ParamNumber());
    }
  }
  image.bytes.resize(image.used + 4);
  StoreWord(image.bytes.data() + image.used, kImageTerminator);
  return 1;
}

int RecordSchema::LoadFromImage(std::span<const std::uint8_t> image, Record& record,
                                AlbumOperation& operation) const {
  std::size_t at = 0;
  for (;;) {
    if (image.size() - at < 4) break;
    const std::uint32_t keyword = LoadWord(image.data() + at);
    if (keyword == kImageTerminator) return 1;
    if (image.size() - at < 8) break;
    const std::uint32_t length = LoadWord(image.data() + at + 4);
    if (length > image.size() - at - 8) break;
    const auto parameter = image.subspan(at);
    if ((keyword & kCopyExemptBit) == 0) {
      const std::int32_t index = FindField(keyword & kParamNumberMask);
      if (index >= 0) {
        if (!fields_[static_cast<std::size_t>(index)]->LoadFromImage(parameter, record)) {
          ReportParamFailure(operation, ParamMessage::kImageLoadField,
                             static_cast<std::uint32_t>(index), keyword);
        }
      } else {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
          if (!IsStoreNumber(fields_[i]->ParamNumber())) continue;
          if (!fields_[i]->LoadFromImage(parameter, record)) {
            ReportParamFailure(operation, ParamMessage::kImageLoadForeign,
                               static_cast<std::uint32_t>(i), keyword);
          }
        }
      }
    }
    at += 8 + std::size_t{length};
  }
  // An image always ends with its terminator; one that runs out first was not made by a schema
  // and cannot be trusted to have copied the whole record.
  operation.MarkFailed();
  return 1;
}

int OwnedRecordSchema::AddField(std::unique_ptr<ParamField> field) {
  ParamField* added = field.get();
  if (!RecordSchema::AddField(std::move(field))) return 0;
  record_.Grow(RecordSize());
  added->InitValue(record_);
  return 1;
}

int OwnedRecordSchema::ResetRecord() {
  const int released = ReleaseRecord(record_);
  const int initialised = InitRecord(record_);
  return released & initialised;
}

}  // namespace zel
