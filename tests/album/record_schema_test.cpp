// Record schemas: layout, whole-record file and image operations, the foreign-parameter store
// and the one-message-per-operation rule with the exact message texts.
#include "album/record_schema.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/byte_order.h"
#include "platform/byte_stream.h"
#include "platform/host.h"
#include "tests/album/capture_notifier.h"
#include "tests/album/zel_bytes.h"

namespace zel {
namespace {

using test::AppendWord;
using test::Bytes;
using test::CaptureNotifier;
using test::Concat;
using test::IntParam;
using test::Param;
using test::TextParam;
using test::Words;

// A header-like schema: a number, a store with its length, a title, a copy-exempt path.
struct HeaderLike {
  HeaderLike() {
    cover = schema.Add<IntParamField>(1, false);
    const StoreFields stored = schema.AddStore(kHeaderStoreNumber);
    store = stored.store;
    storeLength = stored.length;
    title = schema.Add<TextParamField>(2, false);
    const PathFields paths = schema.AddPath(3, true);
    path = paths.path;
    pathOffset = paths.fileNameOffset;
    wide = schema.Add<IntParamField>(0x8A, false);
    record = schema.NewRecord();
    EXPECT_EQ(schema.InitRecord(record), 1);
  }

  // Reads a run of stored parameters (keyword, length, data) as a file reader does.
  void ReadAll(const Bytes& bytes, AlbumOperation& operation) {
    MemoryByteSource source(bytes);
    while (auto keyword = ReadWord(source)) {
      schema.ReadParam(source, record, *keyword, {}, operation);
    }
  }
  Bytes Written(AlbumOperation& operation) const {
    Bytes out;
    MemoryByteSink sink(out);
    schema.WriteRecord(sink, record, {}, operation);
    EXPECT_EQ(static_cast<std::size_t>(schema.StoredSize(record, {})), out.size());
    return out;
  }

  RecordSchema schema;
  IntParamField* cover;
  ExtraParamStore* store;
  IntParamField* storeLength;
  TextParamField* title;
  PathParamField* path;
  IntParamField* pathOffset;
  IntParamField* wide;
  Record record;
  CaptureNotifier notifier;
};

TEST(RecordSchemaTest, FieldsGetConsecutiveSlots) {
  OwnedRecordSchema schema;
  auto* number = schema.Add<IntParamField>(1, false);
  auto* text = schema.Add<TextParamField>(2, false);
  auto* path = schema.Add<PathParamField>(3, false);
  EXPECT_EQ(number->SlotOffset(), 0);
  EXPECT_EQ(text->SlotOffset(), 4);
  EXPECT_EQ(path->SlotOffset(), 8);
  EXPECT_EQ(schema.RecordSize(), 12);
  EXPECT_EQ(schema.OwnedRecord().ByteSize(), 12);
  ASSERT_TRUE(text->GetText(schema.OwnedRecord()));
  EXPECT_EQ(*text->GetText(schema.OwnedRecord()), "");
  ASSERT_TRUE(path->GetText(schema.OwnedRecord()));
  EXPECT_EQ(*path->GetText(schema.OwnedRecord()), "");

  EXPECT_EQ(number->SetInt(schema.OwnedRecord(), 4), 1);
  EXPECT_EQ(text->SetText(schema.OwnedRecord(), "t"), 1);
  EXPECT_EQ(schema.ResetRecord(), 1);
  EXPECT_EQ(number->GetInt(schema.OwnedRecord()), 0);
  EXPECT_EQ(*text->GetText(schema.OwnedRecord()), "");
  EXPECT_EQ(ParamField().SlotOffset(), -1);
}

TEST(RecordSchemaTest, ForeignParametersComeBackInOrderAtTheStoresPlace) {
  HeaderLike h;
  const Bytes foreign1 = Param(0x90, {'x', 'y', 'z'});
  const Bytes foreign2 = Param(0x80000091u, {});
  const Bytes foreign3 = IntParam(5, 77);
  AlbumOperation operation(&h.notifier);
  h.ReadAll(Concat({foreign1, IntParam(1, 4), foreign2, TextParam(2, "T"), foreign3}), operation);
  EXPECT_FALSE(operation.Failed());
  EXPECT_EQ(h.cover->GetInt(h.record), 4);
  EXPECT_EQ(*h.title->GetText(h.record), "T");

  const Bytes expected = Concat({IntParam(1, 4), foreign1, foreign2, foreign3, TextParam(2, "T"),
                                 test::PathParam(0x80000003u, 1, ""), IntParam(0x8A, 0)});
  EXPECT_EQ(h.Written(operation), expected);
}

TEST(RecordSchemaTest, StoreNumbersAreDroppedOnRead) {
  HeaderLike h;
  AlbumOperation operation(&h.notifier);
  h.ReadAll(Concat({Param(0x7F, {1, 2, 3}), Param(0x800000FFu, {4}), IntParam(1, 2)}), operation);
  EXPECT_FALSE(operation.Failed());
  EXPECT_EQ(h.cover->GetInt(h.record), 2);
  EXPECT_EQ(h.storeLength->GetInt(h.record), 0);
  EXPECT_EQ(h.Written(operation),
            Concat({IntParam(1, 2), test::PathParam(0x80000003u, 1, ""), IntParam(0x8A, 0)}));
}

TEST(RecordSchemaTest, KeywordZeroNamesNoFieldAndIsKeptAsForeign) {
  // Fields of number 0 are never stored; a stored parameter 0 must not reach the path's
  // file-name offset, which only the path itself may set.
  HeaderLike h;
  AlbumOperation operation(&h.notifier);
  h.ReadAll(IntParam(0, 1000), operation);
  EXPECT_EQ(h.pathOffset->GetInt(h.record), 0);
  EXPECT_EQ(h.storeLength->GetInt(h.record), 12);
}

TEST(RecordSchemaTest, CopyExemptParametersStayInTheirAlbum) {
  HeaderLike from;
  EXPECT_EQ(from.cover->SetInt(from.record, 3), 1);
  EXPECT_EQ(from.title->SetText(from.record, "Trip"), 1);
  EXPECT_EQ(from.path->SetText(from.record, "C:\\A\\album.zel"), 1);
  AlbumOperation save(&from.notifier);
  from.ReadAll(Param(0x80000095u, {9}), save);  // a foreign copy-exempt parameter
  ParamImage image;
  from.schema.SaveToImage(image, from.record, save);
  EXPECT_FALSE(save.Failed());
  EXPECT_EQ(platform::LoadLe32(image.bytes.data() + image.used), kImageTerminator);
  EXPECT_EQ(image.bytes.size(), image.used + 4);

  HeaderLike to;
  EXPECT_EQ(to.path->SetText(to.record, "C:\\B\\mine.zel"), 1);
  AlbumOperation load(&to.notifier);
  to.schema.LoadFromImage(image.bytes, to.record, load);
  EXPECT_FALSE(load.Failed());
  EXPECT_EQ(to.cover->GetInt(to.record), 3);
  EXPECT_EQ(*to.title->GetText(to.record), "Trip");
  EXPECT_EQ(*to.path->GetText(to.record), "C:\\B\\mine.zel");
  EXPECT_EQ(to.storeLength->GetInt(to.record), 0);
}

TEST(RecordSchemaTest, ImageLoads) {
  struct Case {
    const char* name;
    Bytes image;
    std::int32_t cover;
    std::string title;
  };
  const Case cases[] = {
      {"terminator only", Words({kImageTerminator}), 0, ""},
      {"exempt 3 then 2",
       Concat({test::PathParam(0x80000003u, 1, "C:\\x.zel"), TextParam(2, "T"),
               Words({kImageTerminator})}),
       0, "T"},
      {"parameters after the terminator are not read",
       Concat({IntParam(1, 6), Words({kImageTerminator}), TextParam(2, "T")}), 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderLike h;
    AlbumOperation operation(&h.notifier);
    h.schema.LoadFromImage(c.image, h.record, operation);
    EXPECT_FALSE(operation.Failed());
    EXPECT_EQ(h.cover->GetInt(h.record), c.cover);
    EXPECT_EQ(*h.title->GetText(h.record), c.title);
    EXPECT_EQ(*h.path->GetText(h.record), "");
    EXPECT_TRUE(h.notifier.messages.empty());
  }

  // An image that runs out before its terminator was not made by a schema: the copy fails.
  HeaderLike h;
  AlbumOperation operation(&h.notifier);
  h.schema.LoadFromImage(IntParam(1, 6), h.record, operation);
  EXPECT_TRUE(operation.Failed());
}

TEST(RecordSchemaTest, TwoFailingParametersGiveOneMessage) {
  HeaderLike h;
  AlbumOperation operation(&h.notifier);
  // 0x8A with a length of 8, then a path too long for a path buffer.
  {
    const Bytes bytes = Words({8, 1, 2});
    MemoryByteSource source(bytes);
    h.schema.ReadParam(source, h.record, 0x8A, {}, operation);
  }
  {
    const Bytes bytes = Words({300, 1});
    MemoryByteSource source(bytes);
    h.schema.ReadParam(source, h.record, 3, {}, operation);
  }
  EXPECT_TRUE(operation.Failed());
  ASSERT_EQ(h.notifier.messages.size(), 1u);
  EXPECT_EQ(h.notifier.messages[0].caption, "Save Error Contetns");
  EXPECT_EQ(h.notifier.messages[0].text, ParamMessageText(ParamMessage::kFileReadField, 6, 0x8A));
  EXPECT_EQ(platform::Cp932ToUtf8Lossy(h.notifier.messages[0].text),
            "Zelのロードでエラーが発生しました。 ParamNo:6  Keyword:8a");
}

TEST(RecordSchemaTest, MessagesNameTheFieldAndTheNumber) {
  // Every message through the schema operation that raises it, with its exact text.
  struct Case {
    const char* name;
    const char* caption;
    const char* text;  // UTF-8
  };
  std::vector<std::pair<Case, std::vector<CaptureNotifier::Message>>> seen;

  {  // L1: the path field (index 4) rejects a path too long for a buffer.
    HeaderLike h;
    AlbumOperation operation(&h.notifier);
    const Bytes image =
        Concat({test::PathParam(3, 1, std::string(300, 'a')), Words({kImageTerminator})});
    h.schema.LoadFromImage(image, h.record, operation);
    seen.push_back({{"L1", "LoadMem Error Contetns",
                     "Zelのメモリロードでエラーが発生しました。 ParamNo:4  Keyword:3"},
                    h.notifier.messages});
  }
  {  // L1 in hexadecimal: 0x8A at index 6 with a length of 8.
    HeaderLike h;
    AlbumOperation operation(&h.notifier);
    h.schema.LoadFromImage(Concat({Words({0x8A, 8, 0, 0}), Words({kImageTerminator})}), h.record,
                           operation);
    seen.push_back({{"L1 hex", "LoadMem Error Contetns",
                     "Zelのメモリロードでエラーが発生しました。 ParamNo:6  Keyword:8a"},
                    h.notifier.messages});
  }
  {  // L2: the store (index 1) is full and refuses the foreign parameter 0x9B, in decimal.
    HeaderLike h;
    EXPECT_EQ(h.storeLength->SetInt(h.record, 0x7FFFFFF8), 1);
    AlbumOperation operation(&h.notifier);
    h.schema.LoadFromImage(Concat({IntParam(0x9B, 1), Words({kImageTerminator})}), h.record,
                           operation);
    seen.push_back({{"L2", "Save Error Contetns",
                     "Zelのメモリロードでエラーが発生しました。 ParamNo:1  Keyword:155"},
                    h.notifier.messages});
  }
  {  // S: the store (index 1) says it holds bytes but has none; its number in decimal.
    HeaderLike h;
    EXPECT_EQ(h.storeLength->SetInt(h.record, 4), 1);
    AlbumOperation operation(&h.notifier);
    ParamImage image;
    h.schema.SaveToImage(image, h.record, operation);
    seen.push_back({{"S", "Save Error Contetns",
                     "Zelのメモリセーブでエラーが発生しました。 ParamNo:1  Keyword:127"},
                    h.notifier.messages});
  }
  {  // R1: the title (index 3) whose data runs past the end.
    HeaderLike h;
    AlbumOperation operation(&h.notifier);
    h.ReadAll(Concat({Words({0x2, 40}), Bytes{'a', 'b'}}), operation);
    seen.push_back(
        {{"R1", "Save Error Contetns", "Zelのロードでエラーが発生しました。 ParamNo:3  Keyword:2"},
         h.notifier.messages});
  }
  {  // R2: the store (index 1) cannot hold the foreign parameter 0xAB; decimal.
    HeaderLike h;
    AlbumOperation operation(&h.notifier);
    h.ReadAll(Concat({Words({0xAB, 40}), Bytes{'a', 'b'}}), operation);
    seen.push_back({{"R2", "Save Error Contetns",
                     "Zelのロードでエラーが発生しました。 ParamNo:1  Keyword:171"},
                    h.notifier.messages});
  }
  {  // W: the title (index 3) cannot be written; the path after it is still tried.
    HeaderLike h;
    EXPECT_EQ(h.title->SetText(h.record, "abc"), 1);
    AlbumOperation operation(&h.notifier);
    Bytes out;
    MemoryByteSink sink(out, 12 + 4);
    h.schema.WriteRecord(sink, h.record, {}, operation);
    seen.push_back(
        {{"W", "Save Error Contetns", "Zelのセーブでエラーが発生しました。 ParamNo:3  Keyword:2"},
         h.notifier.messages});
  }

  for (const auto& [c, messages] : seen) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, c.caption);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(messages[0].text), c.text);
  }
}

TEST(RecordSchemaTest, EmptyTitleIsNotWritten) {
  HeaderLike h;
  const int before = h.schema.StoredSize(h.record, {});
  EXPECT_EQ(h.title->SetText(h.record, "Trip"), 1);
  EXPECT_EQ(h.schema.StoredSize(h.record, {}), before + 13);
  EXPECT_EQ(h.title->SetText(h.record, ""), 1);
  EXPECT_EQ(h.schema.StoredSize(h.record, {}), before);
}

}  // namespace
}  // namespace zel
