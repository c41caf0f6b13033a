// The album document: one header record (title, cover picture, the album's own path, header
// parameters this program does not know) and an ordered list of picture items (picture path,
// caption, further item parameters).
//
// Item indexes are unsigned 32-bit; kNoItem (all bits set) stands for "no item" in results.
// Strings are code page 932 program text; a string_view handed out stays valid until the value
// it shows changes. Errors that a user must see (parameter failures of a load, save or copy)
// go to the document's notifier, one message per whole operation (notifier.h); a load or save
// also answers why it failed (album_result.h).
//
// The program creates ZelPictureDocument only; it adds per-item picture information, the
// thumbnail cache and the TransformCode.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "album/album_result.h"
#include "album/notifier.h"
#include "album/param_field.h"
#include "album/record_list.h"
#include "album/record_schema.h"
#include "imagein/progress.h"
#include "imageproc/display_bitmap.h"

namespace zel {

class ZelDocument {
 public:
  static constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;

  ZelDocument();
  virtual ~ZelDocument();
  ZelDocument(const ZelDocument&) = delete;
  ZelDocument& operator=(const ZelDocument&) = delete;

  // ---- The six overridable operations -----------------------------------------------------
  // Appends an item for the picture `path` (resolved to a full path); its index, or kNoItem when
  // no item could be added or the path has no full path of at most 259 bytes.
  [[nodiscard]] virtual std::uint32_t AddItem(std::string_view path);
  // Removes one item, keeping the cover index in step; 1, or 0 for an invalid index or when the
  // item's values could not be released.
  [[nodiscard]] virtual int RemoveItem(std::uint32_t index);
  // Removes every item (last first) and resets the header to its initial values.
  [[nodiscard]] virtual int Clear();
  // Exchanges two items, keeping the cover index in step; 1 (also for a == b), 0 for an invalid
  // index.
  [[nodiscard]] virtual int SwapItems(std::uint32_t a, std::uint32_t b);
  // Replaces the album by a GFI index file or a Zel file; kDone when it was read completely. The
  // album keeps what was read whatever the result, except when memory ran out
  // (kOutOfMemory): it is then emptied. (Defined with the file formats.)
  [[nodiscard]] virtual AlbumResult Load(std::string_view fileName);
  // Writes the album as a Zel file, to `fileName` (which becomes the album's file name) or, when
  // none is given, to the current file name; kDone when written without error. A save that
  // fails leaves an album file that was there as it was. (Defined with the file formats.)
  [[nodiscard]] virtual AlbumResult Save(std::optional<std::string_view> fileName = std::nullopt);
  // The system error number behind the last save that failed on the file system (no space left,
  // a read-only file system, no permission), so that its reason can be told in the system's
  // words; 0 after a save that succeeded or failed for a reason of its own.
  int LastSaveError() const { return lastSaveError_; }

  // ---- Copies between albums --------------------------------------------------------------
  // Appends a copy of item `index` of `other`: picture path, caption and every stored item
  // parameter, not the cached picture information. kNoItem for an invalid index, for a picture
  // already in this album (ASCII letter case ignored) and for a failed copy, which leaves
  // nothing behind.
  [[nodiscard]] std::uint32_t ImportItem(const ZelDocument& other, std::uint32_t index);
  // Empties this album and gives it the header of `other`: title and unknown header parameters.
  // The cover index becomes 0; this album's own path stays. 1, or 0 when the copy failed (the
  // album is then empty with an initial header and its own path).
  [[nodiscard]] int CopyHeader(const ZelDocument& other);

  // ---- Values -------------------------------------------------------------------------------
  std::uint32_t Count() const { return items_.Count(); }

  // The album's own file: `name` resolved to a full path, with its file-name offset. Returns the
  // stored path; nullopt, the old name kept, when the name has no full path of at most 259
  // bytes. An empty name clears the file name.
  [[nodiscard]] std::optional<std::string_view> SetFileName(std::string_view name);
  // The full path, or "" when none is set.
  std::string_view GetFileName() const;
  // The file name with its extension, or "".
  std::string_view GetFileNamePart() const;
  std::int32_t GetFileNameOffset() const;
  // The album's folder: the file name up to and with its last '\' ("" when none is set).
  std::string_view GetFolder() const;
  // The album path that the loaded file recorded (or the file's own path when it recorded none),
  // kept when the album path is replaced by the real file name on load. Not stored.
  [[nodiscard]] std::optional<std::string_view> SetSavedAsPath(std::string_view path);
  std::string_view GetSavedAsPath() const;

  // Sets item `index`'s picture path (resolved to a full path) with its file-name offset; the
  // stored path, or nullopt for an invalid index or a path without a full path of at most 259
  // bytes (the old path kept).
  [[nodiscard]] std::optional<std::string_view> SetItemPath(std::uint32_t index,
                                                            std::string_view name);
  // The item's full picture path ("" when none is set), or nullopt for an invalid index.
  std::optional<std::string_view> GetItemPath(std::uint32_t index) const;
  // The first item whose picture path equals `name`, ASCII letters compared without regard to
  // case; kNoItem when none does. `name` is a full path.
  std::uint32_t FindItemByPath(std::string_view name) const;
  // The item's caption (parameter 0x82), or nullopt for an invalid index.
  std::optional<std::string_view> GetItemCaption(std::uint32_t index) const;
  [[nodiscard]] int SetItemCaption(std::uint32_t index, std::string_view caption);

  std::string_view GetTitle() const;
  // Returns the stored title.
  std::string_view SetTitle(std::string_view title);
  // The index of the cover picture (also the item the main dialog selects first).
  std::int32_t GetCoverIndex() const;
  void SetCoverIndex(std::int32_t index);

  // ---- For the album readers and writers ---------------------------------------------------
  // Where this document's error messages go; with none (the default) they are not shown, and
  // only the results tell of failures. The notifier must outlive the document's operations.
  void SetNotifier(AlbumNotifier* notifier) { notifier_ = notifier; }
  AlbumNotifier* Notifier() const { return notifier_; }

  const RecordSchema& ItemSchema() const { return itemSchema_; }
  const OwnedRecordSchema& HeaderSchema() const { return headerSchema_; }
  Record& HeaderRecord() { return headerSchema_.OwnedRecord(); }
  const Record& HeaderRecord() const { return headerSchema_.OwnedRecord(); }
  // The record of item `index`, or null for an invalid index.
  Record* ItemRecord(std::uint32_t index) { return items_.At(index); }
  const Record* ItemRecord(std::uint32_t index) const { return items_.At(index); }
  // Appends an item with initial values (empty path, caption and store, numbers 0) as a reader
  // does before it reads the item's parameters; its index, or kNoItem.
  [[nodiscard]] std::uint32_t AppendItemRecord();

 protected:
  RecordSchema& MutableItemSchema() { return itemSchema_; }
  // Drops a freshly added item without touching the cover index.
  void DropNewItem(std::uint32_t index);

 private:
  // Load, Save and CopyHeader without the out-of-memory boundary.
  int CopyHeaderFrom(const ZelDocument& other);
  AlbumResult LoadFile(std::string_view fileName);
  AlbumResult SaveFile(std::optional<std::string_view> fileName);
  // Where the file-name part of the album's path begins; nullopt when its offset does not fit.
  std::optional<std::size_t> FileNameStart() const;

  RecordSchema itemSchema_;
  OwnedRecordSchema headerSchema_;
  RecordList items_;
  AlbumNotifier* notifier_ = nullptr;
  int lastSaveError_ = 0;

  // Header fields, in slot order.
  IntParamField* cover_ = nullptr;   // 0: 1
  TextParamField* title_ = nullptr;  // 1: 2
  PathFields albumPath_;             // 2: 3, copy-exempt; 3: its offset
  PathFields savedAs_;               // 4, 5
  // 6: the store 0x7F; 7: its length
  // Item fields of every document, in slot order.
  PathFields itemPath_;                // 0: 0x80; 1: its offset
  TextParamField* caption_ = nullptr;  // 2: 0x82
  // 3: the store 0xFF; 4: its length
  // 5: the kept value 0x84, which no operation reads or sets
};

// An album with, per item, the cached picture information and thumbnail and the TransformCode.
class ZelPictureDocument : public ZelDocument {
 public:
  ZelPictureDocument();

  // Also frees the item's thumbnail.
  [[nodiscard]] int RemoveItem(std::uint32_t index) override;

  // The item's TransformCode (parameter 0x85), or -1 for an invalid index.
  std::int32_t GetTransformCode(std::uint32_t index) const;
  // Sets the item's TransformCode (0 to 7 turn the picture; the field keeps any value a file
  // holds); 1, or 0 for an invalid index.
  [[nodiscard]] int SetTransformCode(std::uint32_t index, std::int32_t code);
  // Sets the item's TransformCode to 0 (pictures written already turned); 1, or 0 for an
  // invalid index.
  [[nodiscard]] int ResetTransformCode(std::uint32_t index) { return SetTransformCode(index, 0); }
  // 1 when the item has a thumbnail or the "none possible" marker, 0 when it has none yet or the
  // index is invalid.
  int HasThumbnail(std::uint32_t index) const;

  // The side of the square box thumbnails are fitted into; 30 until set.
  std::int32_t ThumbnailEdge() const { return thumbnailEdge_; }
  void SetThumbnailEdge(std::int32_t edge) { thumbnailEdge_ = edge; }

  // ---- Thumbnail cache (thumbnail_cache.cpp) -----------------------------------------------
  // What an item without a picture to show gets: a full box of this colour.
  static constexpr Rgb kPlaceholderColour{200, 100, 100};

  // (Re)builds the item's thumbnail, fitted into the box without being enlarged, and for a picture
  // file fills the cached size, time, width, height and depth. An item whose file is an album
  // (".zel", any letter case) shows that album's cover picture and takes its title as caption.
  // A picture that cannot be loaded gets the placeholder marker, so it is not tried again at
  // the next paint. `progress` (may be null) only serves the picture's loading. 1, or 0 for an
  // invalid index or when a value could not be kept.
  [[nodiscard]] int BuildPictureInfo(std::uint32_t index, ProgressCallback progress = nullptr,
                                     std::intptr_t userData = 0);
  // Draws the item's thumbnail turned by its TransformCode, centred in the box whose top-left
  // corner is (x, y); the placeholder fills the whole box. Nothing for an item without a built
  // thumbnail or an invalid index.
  void DrawThumbnail(Canvas& canvas, std::uint32_t index, std::int32_t x, std::int32_t y) const;

  // The cache fields (none of them stored or copied), for the thumbnail cache.
  struct PictureFields {
    DibPairParamField* thumbnail = nullptr;       // 6: header block, 0, or marker 1
    HandleParamField* thumbnailPixels = nullptr;  // 7
    IntParamField* infoFlags = nullptr;           // 10: 1 attributes, 6 size and time filled in
    IntParamField* height = nullptr;              // 11
    IntParamField* width = nullptr;               // 12
    IntParamField* bitCount = nullptr;            // 13
    IntParamField* fileSizeHigh = nullptr;        // 14
    IntParamField* fileSizeLow = nullptr;         // 15
    IntParamField* writeTimeHigh = nullptr;       // 16
    IntParamField* writeTimeLow = nullptr;        // 17
    TextParamField* keptText = nullptr;           // 18: 0x83
    IntParamField* transformCode = nullptr;       // 19: 0x85
  };
  const PictureFields& Fields() const { return picture_; }

 private:
  PictureFields picture_;
  std::int32_t thumbnailEdge_ = 30;
};

}  // namespace zel
