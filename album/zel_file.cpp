// Zel album files: ZelDocument::Load and ZelDocument::Save.
//
// The layout is in zel_format.h. Sizes count exactly the parameters that follow. The reader goes
// by the markers only and takes parameters by number in any order; parameters no field claims
// are kept by the record's store and written back in its place.
#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "album/gfi_file.h"
#include "album/param_field.h"
#include "album/zel_document.h"
#include "album/zel_format.h"
#include "platform/byte_stream.h"
#include "platform/entry_kind.h"
#include "platform/host.h"

namespace zel {
namespace {

using namespace zel_format;

// Writes a whole album to `sink`; the operation records every failure (and shows the first
// field failure's message). Item paths are stored relative to `folder`, the album's folder; the
// album's own path, in the header, always absolute.
void WriteAlbum(const ZelDocument& document, std::string_view folder, ByteSink& sink,
                AlbumOperation& operation) {
  const auto word = [&](std::uint32_t value) {
    if (!WriteWord(sink, value)) operation.MarkFailed();
  };
  const RecordSchema& header = document.HeaderSchema();
  if (!sink.Write(kMagic.data(), kMagic.size())) operation.MarkFailed();
  word(kHeaderMarker);
  word(static_cast<std::uint32_t>(header.StoredSize(document.HeaderRecord(), {})));
  header.WriteRecord(sink, document.HeaderRecord(), {}, operation);
  // A header that could not be written ends the save; item errors let it finish.
  if (operation.Failed()) return;

  const RecordSchema& items = document.ItemSchema();
  for (std::uint32_t i = 0; i < document.Count(); ++i) {
    const Record& record = *document.ItemRecord(i);
    word(i == 0 ? kFirstItemMarker : kNextItemMarker);
    word(static_cast<std::uint32_t>(items.StoredSize(record, folder)));
    items.WriteRecord(sink, record, folder, operation);
  }
  word(kEndMarker);
  word(kEndMarker);
}

// No writer stores a parameter of number 0, which means "never stored": a file that holds one is
// damaged (or a run of zeros, which would otherwise be kept as foreign parameters, eight bytes
// at a time, until memory runs out). It is refused where it is met.
bool IsStoredParameter(std::uint32_t keyword) { return (keyword & kParamNumberMask) != 0; }

}  // namespace

AlbumResult WhyNotOpened(std::string_view fileName) {
  const std::uint32_t attributes = platform::GetAttributes(fileName);
  if (attributes == platform::kInvalidAttributes) return AlbumResult::kNoSuchFile;
  if ((attributes & platform::kAttrDirectory) != 0) return AlbumResult::kIsFolder;
  return AlbumResult::kCannotOpen;
}

AlbumResult ZelDocument::Save(std::optional<std::string_view> fileName) {
  // Running out of memory is one more way for a save to fail: an album file that was there
  // stays as it was.
  try {
    return SaveFile(fileName);
  } catch (const std::bad_alloc&) {
    return AlbumResult::kOutOfMemory;
  }
}

AlbumResult ZelDocument::SaveFile(std::optional<std::string_view> fileName) {
  const std::string before(GetFileName());
  // A name that cannot be taken must not send the album to the old one.
  if (fileName && !SetFileName(*fileName)) return AlbumResult::kBadName;
  lastSaveError_ = 0;
  const std::string target(GetFileName());
  if (target.empty()) return AlbumResult::kBadName;
  const std::string folder(GetFolder());

  // An album is a file in its folder: a link under its name is replaced, never followed, and
  // what is neither a file nor a link is left alone, not written into.
  switch (platform::EntryKindOf(target)) {
    case platform::EntryKind::kFolder:
      return AlbumResult::kIsFolder;
    case platform::EntryKind::kPipe:
    case platform::EntryKind::kSocket:
    case platform::EntryKind::kDevice:
      return AlbumResult::kNotAFile;
    default:
      break;
  }
  // An album that may not be written stays as it is, as it would when opened for writing.
  const std::uint32_t attributes = platform::GetAttributes(target);
  if (attributes != platform::kInvalidAttributes && (attributes & platform::kAttrDirectory) == 0 &&
      (attributes & platform::kAttrReadOnly) != 0) {
    return AlbumResult::kReadOnly;
  }

  // A save that fails halfway (a full disk, a field that cannot be written, a crash) leaves the
  // old album whole.
  platform::ReplacementFile out = platform::ReplacementFile::Begin(target);
  if (!out.IsOpen()) {
    lastSaveError_ = out.LastError();
    // Either the folder is missing or it may not be written to.
    return platform::GetAttributes(GetFolder()) == platform::kInvalidAttributes
               ? AlbumResult::kNoSuchFile
               : AlbumResult::kCannotOpen;
  }

  // An album saved where it was found keeps the path it recorded as its own: its pictures are
  // found through that path once it has moved (picture_lookup.h), and are again after the save.
  const bool keepsRecordedPath =
      !GetSavedAsPath().empty() && platform::EqualIgnoringAsciiCase(before, target);
  // The two path slots are exchanged while the album is written, and back whatever happens;
  // moving slot values cannot fail. Their file-name offsets are never stored.
  struct RecordedPathInHeader {
    SlotValue* own;
    SlotValue* recorded;
    void Exchange() const {
      if (own && recorded) std::swap(*own, *recorded);
    }
    ~RecordedPathInHeader() { Exchange(); }
  };
  const RecordedPathInHeader recorded{
      keepsRecordedPath ? HeaderRecord().Slot(albumPath_.path->SlotOffset()) : nullptr,
      HeaderRecord().Slot(savedAs_.path->SlotOffset())};
  recorded.Exchange();

  AlbumOperation operation(Notifier());
  try {
    FileByteSink sink(out.file());
    WriteAlbum(*this, folder, sink, operation);
    if (!sink.Flush()) operation.MarkFailed();
  } catch (const std::bad_alloc&) {
    return AlbumResult::kOutOfMemory;  // the temporary file goes with `out`
  }
  if (!operation.Failed() && !out.Commit()) operation.MarkFailed();
  if (!operation.Failed()) return AlbumResult::kDone;
  lastSaveError_ = out.LastError();
  return AlbumResult::kWriteFailed;
}

AlbumResult ZelDocument::Load(std::string_view fileName) {
  // An album too large for the memory there is fails like any other; what was read is given
  // back at once, so that the program can go on.
  AlbumResult result = AlbumResult::kOutOfMemory;
  try {
    result = LoadFile(fileName);
  } catch (const std::bad_alloc&) {
  }
  // A record that will not give its values up leaves the album as it is; the failure stands.
  if (result == AlbumResult::kOutOfMemory) static_cast<void>(Clear());
  return result;
}

AlbumResult ZelDocument::LoadFile(std::string_view fileName) {
  if (ImportGfiFile(*this, fileName)) return AlbumResult::kDone;

  // Only a record that refuses to give up its values keeps an album from being emptied.
  if (!Clear()) return AlbumResult::kDamaged;
  if (!SetFileName(fileName)) return AlbumResult::kBadName;
  const std::string realName(GetFileName());
  // Item paths are read relative to the album's folder, the header's always absolute.
  const std::string folder(GetFolder());

  platform::File file = platform::File::Open(fileName, platform::OpenMode::Read);
  if (!file.IsOpen()) return WhyNotOpened(fileName);
  FileByteSource source(file);

  std::array<char, kMagic.size()> magic{};
  if (!ReadExact(source, magic.data(), magic.size()) || magic != kMagic) {
    return AlbumResult::kNotAnAlbum;
  }
  const std::optional<std::uint32_t> headerMarker = ReadWord(source);
  const std::optional<std::uint32_t> headerSize = ReadWord(source);  // the markers suffice
  if (!headerMarker || !headerSize || *headerMarker != kHeaderMarker) {
    return AlbumResult::kNotAnAlbum;
  }

  // Whatever the header recorded as the album's path becomes the saved-as path; the album's path
  // is always the file's real name. This holds on every way out of the header, so that a damaged
  // album is never saved back under a name taken from inside it.
  struct HeaderEnd {
    ZelDocument& document;
    const std::string& realName;
    // Both paths were taken once already, so they are taken again. Run while memory is running
    // out too, when nothing may leave a destructor; the load then empties the album anyway.
    ~HeaderEnd() {
      try {
        static_cast<void>(document.SetSavedAsPath(document.GetFileName()));
        static_cast<void>(document.SetFileName(realName));
      } catch (const std::bad_alloc&) {
      }
    }
  };

  AlbumOperation operation(Notifier());
  std::uint32_t current = kNoItem;
  {
    const HeaderEnd headerEnd{*this, realName};
    for (;;) {
      const std::optional<std::uint32_t> word = ReadWord(source);
      if (!word) return AlbumResult::kCut;
      if (*word == kFirstItemMarker) {
        if (!ReadWord(source)) return AlbumResult::kCut;  // the item size, not needed otherwise
        current = AppendItemRecord();
        if (current == kNoItem) return AlbumResult::kOutOfMemory;
        break;
      }
      if (*word == kEndMarker) break;
      if (!IsStoredParameter(*word)) {
        if (!operation.Failed()) return AlbumResult::kDamaged;
        // Once a parameter has been refused the header is still read on to its first item, as
        // it always was; one of number 0 met there is passed over, never kept. A skip that
        // fails leaves the reader at the end, where the next read reports the file cut.
        if (const auto length = ReadWord(source)) static_cast<void>(source.Skip(*length));
        continue;
      }
      headerSchema_.ReadParam(source, HeaderRecord(), *word, {}, operation);
    }
  }
  if (operation.Failed()) return AlbumResult::kDamaged;

  // Items. A keyword with no item to go into (after a header ended by the end marker) cannot be
  // placed anywhere: such a file is refused.
  while (!operation.Failed()) {
    const std::optional<std::uint32_t> word = ReadWord(source);
    if (!word) return AlbumResult::kCut;
    if (*word == kEndMarker) break;
    if (*word == kNextItemMarker) {
      if (!ReadWord(source)) return AlbumResult::kCut;
      current = AppendItemRecord();
      if (current == kNoItem) return AlbumResult::kOutOfMemory;
      continue;
    }
    Record* record = ItemRecord(current);
    if (record == nullptr || !IsStoredParameter(*word)) return AlbumResult::kDamaged;
    ItemSchema().ReadParam(source, *record, *word, folder, operation);
  }
  return operation.Failed() ? AlbumResult::kDamaged : AlbumResult::kDone;
}

}  // namespace zel
