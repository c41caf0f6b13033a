// The album document: both schemas field by field, item bookkeeping, copies between albums.
#include "album/zel_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/host.h"
#include "tests/album/capture_notifier.h"
#include "tests/album/zel_bytes.h"

namespace zel {
namespace {

using test::Bytes;
using test::CaptureNotifier;
using test::IntParam;
using test::Param;

// The sentinel that AddItem, FindItemByPath and ImportItem return when no item results. The remove
// cases below also pass it as an index, where RemoveItem returns 0.
constexpr std::uint32_t kNoItem = ZelDocument::kNoItem;

// One expected schema row: the stored parameter number, whether the field is copy-exempt, and its
// kind. Rows are compared in schema order, so a row's position is the field index that FieldAt
// takes.
struct FieldRow {
  std::uint32_t number;
  bool exempt;
  FieldKind kind;
};

constexpr FieldKind kInt = FieldKind::kInteger;
constexpr FieldKind kText = FieldKind::kText;
constexpr FieldKind kBlock = FieldKind::kBlock;

// Also checks that field i sits at slot offset 4*i, so every field takes one word. That gives the
// record sizes tested below: 8 header fields make 32 bytes and 20 item fields make 80. EXPECT
// rather than ASSERT lets the rows still be collected after a bad offset.
std::vector<FieldRow> Rows(const RecordSchema& schema) {
  std::vector<FieldRow> rows;
  for (std::uint32_t i = 0; i < schema.FieldCount(); ++i) {
    const ParamField* f = schema.FieldAt(i);
    EXPECT_EQ(f->SlotOffset(), static_cast<std::int32_t>(4 * i));
    rows.push_back({f->ParamNumber(), f->IsCopyExempt(), f->Kind()});
  }
  return rows;
}

void ExpectRows(const std::vector<FieldRow>& actual, const std::vector<FieldRow>& expected) {
  // A size mismatch ends the comparison here, so the loop never indexes past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].number, expected[i].number);
    EXPECT_EQ(actual[i].exempt, expected[i].exempt);
    EXPECT_EQ(actual[i].kind, expected[i].kind);
  }
}

// Feeds stored parameters to an item as a file reader would.
void ReadItemParams(ZelDocument& doc, std::uint32_t index, const Bytes& params) {
  // Each ReadParam consumes the length and data of the parameter whose keyword was just read. The
  // next ReadWord therefore lands on the next keyword, and the loop ends when no whole word is
  // left. One operation spans all the parameters, so a failure in any of them fails the final
  // assert.
  MemoryByteSource source(params);
  AlbumOperation operation;
  while (auto keyword = ReadWord(source)) {
    doc.ItemSchema().ReadParam(source, *doc.ItemRecord(index), *keyword, {}, operation);
  }
  ASSERT_FALSE(operation.Failed());
}

Bytes StoreBytes(const ZelDocument& doc, std::uint32_t index) {
  const Record& record = *doc.ItemRecord(index);
  // Item field 3 (number 0xFF, a block) holds the item's store and field 4 holds its byte count.
  // Only the first count bytes are returned, and a missing block yields nothing whatever the count
  // says.
  const Block* block = doc.ItemSchema().FieldAt(3)->GetHandle(record);
  const std::int32_t length = doc.ItemSchema().FieldAt(4)->GetInt(record);
  if (!block) return {};
  return Bytes(block->begin(), block->begin() + length);
}

// The picture document's item record (80 bytes) is larger than the plain ZelDocument's (24 bytes),
// while both share the header layout checked here.
TEST(ZelDocumentTest, NewAlbumAndItsSchemas) {
  ZelPictureDocument doc;
  EXPECT_EQ(doc.Count(), 0u);
  EXPECT_EQ(doc.GetTitle(), "");
  EXPECT_EQ(doc.GetCoverIndex(), 0);
  EXPECT_EQ(doc.ThumbnailEdge(), 30);
  EXPECT_EQ(doc.GetFileName(), "");
  EXPECT_EQ(doc.GetFileNamePart(), "");
  EXPECT_EQ(doc.HeaderSchema().RecordSize(), 32);
  EXPECT_EQ(doc.ItemSchema().RecordSize(), 80);
  EXPECT_EQ(ZelDocument().ItemSchema().RecordSize(), 24);

  ExpectRows(Rows(doc.HeaderSchema()), {{1, false, kInt},
                                        {2, false, kText},
                                        {3, true, kText},
                                        {0, true, kInt},
                                        {0, true, kText},
                                        {0, true, kInt},
                                        {0x7F, false, kBlock},
                                        {0, true, kInt}});
  // The stored numbers come in the same order that ItemParams writes them: path 0x80, caption
  // 0x82, the 0xFF store for unknown parameters, then 0x84 and 0x85.
  ExpectRows(
      Rows(doc.ItemSchema()),
      {{0x80, false, kText}, {0, true, kInt},     {0x82, false, kText}, {0xFF, false, kBlock},
       {0, true, kInt},      {0x84, false, kInt}, {0, true, kBlock},    {0, true, kBlock},
       {0, true, kInt},      {0, true, kInt},     {0, false, kInt},     {0, false, kInt},
       {0, false, kInt},     {0, false, kInt},    {0, false, kInt},     {0, false, kInt},
       {0, false, kInt},     {0, false, kInt},    {0x83, false, kText}, {0x85, false, kInt}});
}

TEST(ZelDocumentTest, FileNameAndItemPaths) {
  ZelPictureDocument doc;
  // Dot segments are resolved, so C:\A\.\B\..\album.zel becomes C:\A\album.zel. The name part
  // starts at offset 5, after the five characters C:\A\, and the folder keeps its trailing
  // backslash.
  EXPECT_EQ(doc.SetFileName("C:\\A\\.\\B\\..\\album.zel"), "C:\\A\\album.zel");
  EXPECT_EQ(doc.GetFileNamePart(), "album.zel");
  EXPECT_EQ(doc.GetFileNameOffset(), 5);
  EXPECT_EQ(doc.GetFolder(), "C:\\A\\");

  // A name without a full path in a path buffer keeps the old one.
  EXPECT_EQ(doc.SetFileName("C:\\" + std::string(300, 'x')), std::nullopt);
  EXPECT_EQ(doc.GetFileName(), "C:\\A\\album.zel");

  EXPECT_EQ(doc.AddItem("C:\\A\\p.jpg"), 0u);
  EXPECT_EQ(doc.AddItem("C:\\A\\sub\\..\\q.jpg"), 1u);
  // A path that cannot be made full in the buffer adds nothing, so the count stays at 2.
  EXPECT_EQ(doc.AddItem("C:\\" + std::string(300, 'x')), kNoItem);
  EXPECT_EQ(doc.Count(), 2u);
  EXPECT_EQ(doc.GetItemPath(1), "C:\\A\\q.jpg");
  EXPECT_EQ(doc.GetItemPath(doc.Count()), std::nullopt);
  // Both Count() and the wrapped -1 are out of range.
  EXPECT_EQ(doc.GetItemPath(static_cast<std::uint32_t>(-1)), std::nullopt);
  EXPECT_EQ(doc.SetItemPath(2, "C:\\x.jpg"), std::nullopt);
  EXPECT_EQ(doc.SetItemPath(0, "C:\\B\\r.jpg"), "C:\\B\\r.jpg");
  // Field 1 follows the path: for C:\B\r.jpg it holds 5, the index where r.jpg starts.
  EXPECT_EQ(doc.ItemSchema().FieldAt(1)->GetInt(*doc.ItemRecord(0)), 5);

  // Lookup ignores case. Item 0 was just moved to C:\B\r.jpg, so its old path no longer matches.
  EXPECT_EQ(doc.FindItemByPath("c:\\a\\Q.JPG"), 1u);
  EXPECT_EQ(doc.FindItemByPath("C:\\A\\p.jpg"), kNoItem);

  EXPECT_EQ(doc.SetTitle("Trip"), "Trip");
  EXPECT_EQ(doc.GetTitle(), "Trip");
  EXPECT_EQ(doc.SetItemCaption(1, "sea"), 1);
  EXPECT_EQ(doc.GetItemCaption(1), "sea");
  EXPECT_EQ(doc.GetItemCaption(2), std::nullopt);
}

// An album of `n` items C:\A\0.jpg ... with the given cover index.
void Fill(ZelDocument& doc, std::uint32_t n, std::int32_t cover) {
  // An ASSERT failing here returns only from this helper, and the calling test goes on. Item i is
  // named i.jpg, so the swap and remove checks can read an item's old index from its path.
  for (std::uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(doc.AddItem("C:\\A\\" + std::to_string(i) + ".jpg"), i);
  }
  doc.SetCoverIndex(cover);
}

TEST(ZelDocumentTest, RemoveItemKeepsTheCoverInStep) {
  struct Case {
    std::uint32_t remove;
    int result;
    std::int32_t cover;
  };
  // Five items with cover 2. Removing an item before the cover moves the cover down, removing the
  // cover resets it to 0, and removing an item after it leaves it at 2. Index 5 (equal to Count)
  // and kNoItem fail and change nothing.
  const Case cases[] = {{0, 1, 1}, {2, 1, 0}, {3, 1, 2}, {5, 0, 2}, {kNoItem, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    ZelPictureDocument doc;
    Fill(doc, 5, 2);
    EXPECT_EQ(doc.RemoveItem(c.remove), c.result);
    EXPECT_EQ(doc.GetCoverIndex(), c.cover);
    EXPECT_EQ(doc.Count(), c.result ? 4u : 5u);
  }

  ZelPictureDocument doc;
  Fill(doc, 3, 0);
  EXPECT_EQ(doc.RemoveItem(0), 1);
  EXPECT_EQ(doc.GetItemPath(0), "C:\\A\\1.jpg");
  EXPECT_EQ(doc.GetItemPath(1), "C:\\A\\2.jpg");
}

TEST(ZelDocumentTest, SwapItemsKeepsTheCoverInStep) {
  struct Case {
    std::uint32_t a, b;
    std::int32_t coverBefore;
    int result;
    std::int32_t coverAfter;
  };
  // With 1 and 3 swapped, a cover on either one moves with its item, and a cover elsewhere stays.
  // A self-swap succeeds without change, and index 5 is out of range, giving 0.
  const Case cases[] = {
      {1, 3, 3, 1, 1}, {1, 3, 1, 1, 3}, {1, 3, 0, 1, 0}, {1, 1, 1, 1, 1}, {0, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b << " cover " << c.coverBefore);
    ZelPictureDocument doc;
    Fill(doc, 5, c.coverBefore);
    EXPECT_EQ(doc.SwapItems(c.a, c.b), c.result);
    EXPECT_EQ(doc.GetCoverIndex(), c.coverAfter);
    if (c.result && c.a != c.b) {
      EXPECT_EQ(doc.GetItemPath(c.a), "C:\\A\\" + std::to_string(c.b) + ".jpg");
      EXPECT_EQ(doc.GetItemPath(c.b), "C:\\A\\" + std::to_string(c.a) + ".jpg");
    }
  }
}

TEST(ZelDocumentTest, ClearEmptiesTheAlbumAndItsHeader) {
  ZelPictureDocument doc;
  Fill(doc, 3, 2);
  doc.SetTitle("T");
  EXPECT_TRUE(doc.SetFileName("C:\\A\\a.zel"));
  // Clear also empties the file name, unlike CopyHeader below.
  EXPECT_EQ(doc.Clear(), 1);
  EXPECT_EQ(doc.Count(), 0u);
  EXPECT_EQ(doc.GetTitle(), "");
  EXPECT_EQ(doc.GetCoverIndex(), 0);
  EXPECT_EQ(doc.GetFileName(), "");
}

TEST(ZelDocumentTest, ImportItemCarriesStoredValuesAndNotTheCache) {
  ZelPictureDocument shown;
  ASSERT_EQ(shown.AddItem("C:\\A\\p.jpg"), 0u);
  Record& from = *shown.ItemRecord(0);
  EXPECT_EQ(shown.SetItemCaption(0, "sea"), 1);
  shown.ItemSchema().FieldAt(5)->SetInt(from, 0x1234);  // item value 0x84
  EXPECT_EQ(shown.Fields().keptText->SetText(from, "memo"), 1);
  EXPECT_EQ(shown.Fields().transformCode->SetInt(from, 3), 1);
  EXPECT_EQ(shown.Fields().thumbnail->SetMarker(from), 1);
  EXPECT_EQ(shown.Fields().height->SetInt(from, 480), 1);
  // Numbers 0x86 and 0x90 belong to no item field, so reading them fills the item's store. The
  // import must then reproduce these exact bytes.
  const Bytes foreign = test::Concat({IntParam(0x86, 7), Param(0x90, {'a', 'b'})});
  ReadItemParams(shown, 0, foreign);

  ZelPictureDocument made;
  CaptureNotifier notifier;
  made.SetNotifier(&notifier);
  ASSERT_EQ(made.AddItem("C:\\B\\other.jpg"), 0u);
  // The import is appended after the existing item, hence index 1. The thumbnail marker and height
  // set above come back empty, while every other value set above is carried over.
  const std::uint32_t f = made.ImportItem(shown, 0);
  ASSERT_EQ(f, 1u);
  const Record& to = *made.ItemRecord(f);
  EXPECT_EQ(made.GetItemPath(f), "C:\\A\\p.jpg");
  EXPECT_EQ(made.ItemSchema().FieldAt(1)->GetInt(to), 5);
  EXPECT_EQ(made.GetItemCaption(f), "sea");
  EXPECT_EQ(made.ItemSchema().FieldAt(5)->GetInt(to), 0x1234);
  EXPECT_EQ(*made.Fields().keptText->GetText(to), "memo");
  EXPECT_EQ(made.GetTransformCode(f), 3);
  EXPECT_EQ(StoreBytes(made, f), foreign);
  EXPECT_EQ(made.HasThumbnail(f), 0);
  EXPECT_EQ(made.Fields().height->GetInt(to), 0);
  EXPECT_TRUE(notifier.messages.empty());

  // What the job does next: the written picture, turned already.
  EXPECT_TRUE(made.SetItemPath(f, "C:\\out\\00001.jpg"));
  // A reset returns 1 and clears only the transform. An index out of range reads as -1 and resets
  // nothing.
  EXPECT_EQ(made.ResetTransformCode(f), 1);
  EXPECT_EQ(made.GetTransformCode(f), 0);
  EXPECT_EQ(made.GetItemCaption(f), "sea");
  EXPECT_EQ(made.GetTransformCode(made.Count()), -1);
  EXPECT_EQ(made.ResetTransformCode(made.Count()), 0);
}

TEST(ZelDocumentTest, ImportItemRefusesAPictureAlreadyThere) {
  ZelPictureDocument shown;
  Fill(shown, 2, 0);
  ZelPictureDocument made;
  ASSERT_EQ(made.AddItem("c:\\a\\1.JPG"), 0u);
  made.SetCoverIndex(0);
  // The existing c:\a\1.JPG matches C:\A\1.jpg regardless of case, and index 2 lies past the
  // source's two items. Both imports fail and leave the count at 1.
  EXPECT_EQ(made.ImportItem(shown, 1), kNoItem);
  EXPECT_EQ(made.ImportItem(shown, 2), kNoItem);
  EXPECT_EQ(made.Count(), 1u);
  EXPECT_EQ(made.ImportItem(shown, 0), 1u);
  EXPECT_EQ(made.ImportItem(shown, 0), kNoItem);
  EXPECT_EQ(made.Count(), 2u);
}

TEST(ZelDocumentTest, FailedImportLeavesNothingBehind) {
  // The item's store claims bytes it does not hold: saving it to the image fails.
  ZelPictureDocument shown;
  ASSERT_EQ(shown.AddItem("C:\\A\\p.jpg"), 0u);
  // A byte count of 16 with no store block behind it.
  shown.ItemSchema().FieldAt(4)->SetInt(*shown.ItemRecord(0), 16);
  ZelPictureDocument made;
  CaptureNotifier notifier;
  made.SetNotifier(&notifier);
  made.SetCoverIndex(0);
  EXPECT_EQ(made.ImportItem(shown, 0), kNoItem);
  EXPECT_EQ(made.Count(), 0u);
  ASSERT_EQ(notifier.messages.size(), 1u);
  // The one message names field index 3 and number 0xFF, the item's store. Count 0 shows the
  // half-made item was dropped.
  EXPECT_EQ(notifier.messages[0].text, ParamMessageText(ParamMessage::kImageSave, 3, 0xFF));
}

TEST(ZelDocumentTest, CopyHeaderTakesTitleAndUnknownParametersOnly) {
  ZelPictureDocument shown;
  Fill(shown, 6, 5);
  shown.SetTitle("T");
  EXPECT_TRUE(shown.SetFileName("C:\\A\\shown.zel"));
  {
    // Number 5 is not a header field, so reading it lands in the header store.
    const Bytes foreign = IntParam(5, 9);
    MemoryByteSource source(foreign);
    AlbumOperation operation;
    const auto keyword = ReadWord(source);
    shown.HeaderSchema().ReadParam(source, shown.HeaderRecord(), *keyword, {}, operation);
  }

  ZelPictureDocument made;
  EXPECT_TRUE(made.SetFileName("C:\\out\\new.zel"));
  Fill(made, 2, 1);
  made.SetTitle("old");
  // The items, cover and file name stay with the target and are reset or kept, while the title and
  // store come from the source. The store length is 12: keyword, length word and a 4-byte value.
  EXPECT_EQ(made.CopyHeader(shown), 1);
  EXPECT_EQ(made.Count(), 0u);
  EXPECT_EQ(made.GetTitle(), "T");
  EXPECT_EQ(made.GetCoverIndex(), 0);
  EXPECT_EQ(made.GetFileName(), "C:\\out\\new.zel");
  EXPECT_EQ(made.GetFileNamePart(), "new.zel");
  const Record& header = made.HeaderRecord();
  const Block* store = made.HeaderSchema().FieldAt(6)->GetHandle(header);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(*store, IntParam(5, 9));
  EXPECT_EQ(made.HeaderSchema().FieldAt(7)->GetInt(header), 12);
}

TEST(ZelDocumentTest, PicturePathTooLongForItsBufferNamesItsFieldAndNumber) {
  ZelPictureDocument doc;
  CaptureNotifier notifier;
  ASSERT_EQ(doc.AddItem("C:\\A\\p.jpg"), 0u);
  AlbumOperation operation(&notifier);
  // The length bytes 44,1,0,0 read little-endian as 300, followed by 300 bytes of path. The
  // keyword 0x80 is passed directly because the source starts after it.
  const Bytes rest = test::Concat({Bytes{44, 1, 0, 0}, Bytes(300, 'a')});
  MemoryByteSource source(rest);
  doc.ItemSchema().ReadParam(source, *doc.ItemRecord(0), 0x80, {}, operation);
  ASSERT_EQ(notifier.messages.size(), 1u);
  EXPECT_EQ(notifier.messages[0].caption, "Save Error Contetns");
  EXPECT_EQ(platform::Cp932ToUtf8Lossy(notifier.messages[0].text),
            "Zelのロードでエラーが発生しました。 ParamNo:0  Keyword:80");
  // The rejected path leaves the item's earlier path in place.
  EXPECT_EQ(doc.GetItemPath(0), "C:\\A\\p.jpg");
}

TEST(ZelDocumentTest, ThumbnailGoesWithItsItem) {
  ZelPictureDocument doc;
  Fill(doc, 3, 0);
  const auto& fields = doc.Fields();
  // Item 1 gets both a thumbnail block and pixels, and item 2 only the marker.
  EXPECT_EQ(fields.thumbnail->SetHandle(*doc.ItemRecord(1), Block(40, 1)), 1);
  EXPECT_EQ(fields.thumbnailPixels->SetHandle(*doc.ItemRecord(1), Block(64, 2)), 1);
  EXPECT_EQ(fields.thumbnail->SetMarker(*doc.ItemRecord(2)), 1);
  EXPECT_EQ(doc.HasThumbnail(0), 0);
  EXPECT_EQ(doc.HasThumbnail(1), 1);
  EXPECT_EQ(doc.HasThumbnail(3), 0);
  EXPECT_EQ(doc.RemoveItem(1), 1);
  // The former item 2 moved down with its marker. The removed item's pixels did not stay at index
  // 1.
  EXPECT_EQ(doc.HasThumbnail(1), 1);  // the marker of the former third item
  EXPECT_EQ(fields.thumbnailPixels->GetHandle(*doc.ItemRecord(1)), nullptr);
}

}  // namespace
}  // namespace zel
