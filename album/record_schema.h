// Record schemas: the ordered fields of one kind of record, and the whole-record operations that
// store records in files and copy them between albums through parameter images.
//
// A schema lays records out (each field gets the next slot), initialises and releases whole
// records, and turns the failure of a single parameter into the message that names it (field
// index in the schema, from 0, and the parameter number). Every store operation takes the
// AlbumOperation of the whole load, save or copy it is part of, so that at most one message is
// shown per operation; the operation, not the call, says whether it failed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "album/notifier.h"
#include "album/param_field.h"
#include "album/record.h"
#include "platform/byte_stream.h"

namespace zel {

// A path field and, in the slot after it, the integer field that receives its file-name offset.
struct PathFields {
  PathParamField* path = nullptr;
  IntParamField* fileNameOffset = nullptr;
};

// An extra-parameter store and, in the slot after it, the integer field that counts its bytes.
struct StoreFields {
  ExtraParamStore* store = nullptr;
  IntParamField* length = nullptr;
};

class RecordSchema {
 public:
  RecordSchema() = default;
  virtual ~RecordSchema() = default;
  RecordSchema(const RecordSchema&) = delete;
  RecordSchema& operator=(const RecordSchema&) = delete;

  // Appends the field (the schema owns it), gives it the next slot and adds its size.
  virtual void AddField(std::unique_ptr<ParamField> field);
  // Creates a field, adds it and returns it; the schema keeps owning it.
  template <class Field>
  Field* Add(std::uint32_t number, bool copyExempt) {
    auto field = std::make_unique<Field>(number, copyExempt);
    Field* observer = field.get();
    AddField(std::move(field));
    return observer;
  }

  // A path field of `number` and its file-name offset, which is never stored.
  PathFields AddPath(std::uint32_t number, bool copyExempt);
  // The extra-parameter store of `number` (0x7F or 0xFF) and its byte count, which is never
  // stored.
  StoreFields AddStore(std::uint32_t number);

  std::uint32_t FieldCount() const { return static_cast<std::uint32_t>(fields_.size()); }
  ParamField* FieldAt(std::uint32_t index) const {
    return index < fields_.size() ? fields_[index].get() : nullptr;
  }
  // The byte size of a record of this schema: 4 per field.
  std::int32_t RecordSize() const { return recordSize_; }
  // The index of the first field stored under `number`, or -1. Number 0 is never stored, so it
  // names no field.
  std::int32_t FindField(std::uint32_t number) const;

  // A record of RecordSize() bytes whose slots hold 0 (still to be initialised).
  Record NewRecord() const { return Record(recordSize_); }
  // InitValue of every field; 1 when all succeeded (all are called in any case).
  [[nodiscard]] int InitRecord(Record& record) const;
  // Release of every field, stopping at the first that fails (0).
  [[nodiscard]] int ReleaseRecord(Record& record) const;
  // Bytes that WriteRecord writes for the record with the same relative base.
  int StoredSize(const Record& record, std::string_view relativeBase) const;

  // Writes every field's stored parameter, in field order, even after a failure. Paths within
  // `relativeBase` (a folder ending with '\', or empty) are written relative to it.
  void WriteRecord(ByteSink& sink, const Record& record, std::string_view relativeBase,
                   AlbumOperation& operation) const;
  // Reads the rest of one stored parameter whose keyword the caller has just read: into its
  // field, into the extra-parameter store when no field claims it, or, for the store numbers
  // 0x7F and 0xFF, nowhere (the parameter is skipped). Relative paths start at `relativeBase`.
  void ReadParam(ByteSource& source, Record& record, std::uint32_t keyword,
                 std::string_view relativeBase, AlbumOperation& operation) const;
  // Appends the record's stored parameters and the terminator to the image.
  void SaveToImage(ParamImage& image, const Record& record, AlbumOperation& operation) const;
  // Takes every parameter of an image, up to its terminator, into the record; copy-exempt
  // parameters are skipped. An image that ends before its terminator fails the operation.
  void LoadFromImage(std::span<const std::uint8_t> image, Record& record,
                     AlbumOperation& operation) const;

 private:
  // Hands one stored parameter of number `number` to the field that claims it or, when none
  // does, to every store; a refusal shows `claimedMessage` or `foreignMessage` with
  // `shownNumber`. False when neither a field nor a store took the parameter.
  template <class Take>
  bool Deliver(std::uint32_t number, ParamMessage claimedMessage, ParamMessage foreignMessage,
               std::uint32_t shownNumber, AlbumOperation& operation, Take take) const;
  // Calls `store` on every field in order; a failure shows `message` with the field's number.
  template <class Store>
  void StoreEach(ParamMessage message, AlbumOperation& operation, Store store) const;

  std::vector<std::unique_ptr<ParamField>> fields_;
  std::int32_t recordSize_ = 0;
};

// A schema that owns its one record (the album header).
class OwnedRecordSchema : public RecordSchema {
 public:
  // Also grows the owned record and initialises the new field's value in it.
  void AddField(std::unique_ptr<ParamField> field) override;
  Record& OwnedRecord() { return record_; }
  const Record& OwnedRecord() const { return record_; }
  // ReleaseRecord then InitRecord on the owned record; 1 when both succeeded.
  [[nodiscard]] int ResetRecord();

 private:
  Record record_;
};

}  // namespace zel
