// Parameter fields: the exact stored forms in files and parameter images, relative picture
// paths, and readers given damaged or hostile lengths.
#include "album/param_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "album/record_schema.h"
#include "platform/byte_order.h"
#include "platform/byte_stream.h"
#include "tests/album/zel_bytes.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using test::AppendText;
using test::AppendWord;
using test::Bytes;
using test::Concat;
using test::Words;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One field of each stored kind, laid out by a schema, and a record of it.
struct Fields {
  Fields() {
    number = schema.Add<IntParamField>(0x85, false);
    text = schema.Add<TextParamField>(0x82, false);
    const PathFields paths = schema.AddPath(0x80, false);
    path = paths.path;
    pathOffset = paths.fileNameOffset;
    const StoreFields stored = schema.AddStore(kItemStoreNumber);
    store = stored.store;
    storeLength = stored.length;
    record = schema.NewRecord();
    EXPECT_EQ(schema.InitRecord(record), 1);
  }

  // What the field writes to a file whose relative paths start at `base`.
  Bytes FileForm(const ParamField& field, std::string_view base = {}) const {
    Bytes out;
    MemoryByteSink sink(out);
    EXPECT_EQ(field.WriteToFile(sink, record, base), 1);
    EXPECT_EQ(static_cast<std::size_t>(field.StoredSize(record, base)), out.size());
    return out;
  }
  Bytes ImageForm(const ParamField& field) const {
    ParamImage image;
    EXPECT_EQ(field.SaveToImage(image, record), 1);
    EXPECT_EQ(image.used, image.bytes.size());
    return image.bytes;
  }
  // Reads one parameter's length and data from `bytes`, as read after `keyword` (the field's own
  // unless given) from a file whose relative paths start at `base`; the result and the bytes
  // left unread.
  std::pair<int, std::uint64_t> Read(ParamField& field, const Bytes& bytes,
                                     std::string_view base = {}, std::uint32_t keyword = 0) {
    MemoryByteSource source(bytes);
    const int result =
        field.ReadFromFile(source, record, keyword != 0 ? keyword : field.Flags(), base);
    return {result, *source.Remaining()};
  }

  RecordSchema schema;
  IntParamField* number;
  TextParamField* text;
  PathParamField* path;
  IntParamField* pathOffset;
  ExtraParamStore* store;
  IntParamField* storeLength;
  Record record;
};

TEST(ParamFieldTest, IntegerIsStoredAsTwelveBytes) {
  Fields f;
  EXPECT_EQ(f.number->SetInt(f.record, 3), 1);
  const Bytes expected = {0x85, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(f.FileForm(*f.number), expected);
  EXPECT_EQ(f.ImageForm(*f.number), expected);

  // Number 0 is never stored.
  EXPECT_EQ(f.pathOffset->SetInt(f.record, 7), 1);
  EXPECT_TRUE(f.FileForm(*f.pathOffset).empty());
  EXPECT_TRUE(f.ImageForm(*f.pathOffset).empty());

  std::int32_t out = 0;
  EXPECT_EQ(f.number->GetInt(f.record, &out), 3);
  EXPECT_EQ(out, 3);
}

TEST(ParamFieldTest, TextFileAndImageForms) {
  struct Case {
    std::string text;
    Bytes file;
    Bytes image;
  };
  const Case cases[] = {
      {"abc", Concat({Words({0x82, 4}), Text("abc"), {0}}),
       Concat({Words({0x82, 4}), Text("abc"), {0}})},
      {"abcd", Concat({Words({0x82, 5}), Text("abcd"), {0}}),
       Concat({Words({0x82, 8}), Text("abcd"), {0, 0, 0, 0}})},
      // An empty text is absent from files, but an image keeps its place.
      {"", {}, Concat({Words({0x82, 4}), {0, 0, 0, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fields f;
    EXPECT_EQ(f.text->SetText(f.record, c.text), 1);
    EXPECT_EQ(f.FileForm(*f.text), c.file);
    EXPECT_EQ(f.ImageForm(*f.text), c.image);

    // Both forms read back to the same text.
    Fields back;
    if (!c.file.empty()) {
      EXPECT_EQ(back.Read(*back.text, Bytes(c.file.begin() + 4, c.file.end())).first, 1);
      EXPECT_EQ(*back.text->GetText(back.record), c.text);
    }
    EXPECT_EQ(back.text->SetText(back.record, "old"), 1);
    EXPECT_EQ(back.text->LoadFromImage(c.image, back.record), 1);
    EXPECT_EQ(*back.text->GetText(back.record), c.text);
  }
}

TEST(ParamFieldTest, TextReadEndsAtTheFirstNulOrTheLength) {
  Fields f;
  EXPECT_EQ(f.Read(*f.text, Concat({Words({3}), Text("xyz")})).first, 1);
  EXPECT_EQ(*f.text->GetText(f.record), "xyz");
  EXPECT_EQ(f.Read(*f.text, Concat({Words({5}), Text("ab"), {0}, Text("cd")})).first, 1);
  EXPECT_EQ(*f.text->GetText(f.record), "ab");
}

TEST(ParamFieldTest, EmptyPathIsStored) {
  Fields f;
  EXPECT_EQ(f.FileForm(*f.path, "C:\\A\\"), Concat({Words({0x80, 5, 1}), {0}}));

  Fields back;
  EXPECT_EQ(back.path->SetText(back.record, "C:\\old.jpg"), 1);
  EXPECT_EQ(back.Read(*back.path, Concat({Words({5, 1}), {0}})).first, 1);
  EXPECT_EQ(*back.path->GetText(back.record), "");
  EXPECT_EQ(back.pathOffset->GetInt(back.record), 0);
}

TEST(ParamFieldTest, CopyExemptPathCarriesBit31InItsKeyword) {
  RecordSchema schema;
  auto* path = schema.Add<PathParamField>(3, true);
  Record record = schema.NewRecord();
  EXPECT_EQ(schema.InitRecord(record), 1);
  EXPECT_EQ(path->SetText(record, "C:\\A\\album.zel"), 1);
  EXPECT_EQ(path->Flags(), 0x80000003u);
  EXPECT_EQ(path->ParamNumber(), 3u);

  Bytes file;
  MemoryByteSink sink(file);
  EXPECT_EQ(path->WriteToFile(sink, record, {}), 1);
  EXPECT_EQ(file, Concat({Words({0x80000003u, 19, 1}), Text("C:\\A\\album.zel"), {0}}));

  ParamImage image;
  EXPECT_EQ(path->SaveToImage(image, record), 1);
  EXPECT_EQ(image.bytes, Concat({Words({0x80000003u, 20, 1}), Text("C:\\A\\album.zel"), {0, 0}}));
}

TEST(ParamFieldTest, RelativePathsAgainstTheAlbumFolder) {
  struct Case {
    std::string path;
    std::uint32_t flag;
    std::string stored;
    std::string base = "C:\\A\\B\\";
  };
  const Case cases[] = {
      {"C:\\A\\B\\x.jpg", 0, "x.jpg"},
      {"C:\\A\\B\\sub\\x.jpg", 0, "sub\\x.jpg"},
      {"C:\\A\\C\\x.jpg", 0, "..\\C\\x.jpg"},
      {"C:\\x.jpg", 0, "..\\..\\x.jpg"},
      {"C:\\AB\\x.jpg", 0, "..\\..\\AB\\x.jpg"},
      {"D:\\x.jpg", 1, "D:\\x.jpg"},
      // The comparison is exact: another letter case of the drive shares no separator.
      {"c:\\A\\B\\x.jpg", 1, "c:\\A\\B\\x.jpg"},
      // "表" (0x95 0x5C) and "ソ" (0x83 0x5C) end in the byte of '\', which is no separator: the
      // folder 表x is not the folder 表 followed by x.
      {"C:\\\x95\x5C\\x.jpg", 0, "x.jpg", "C:\\\x95\x5C\\"},
      {"C:\\\x95\x5Cx\\a.jpg", 0, "..\\\x95\x5Cx\\a.jpg", "C:\\\x95\x5C\\"},
      {"C:\\\x83\x5C\\\x95\x5C.jpg", 0, "..\\\x83\x5C\\\x95\x5C.jpg", "C:\\\x95\x5C\\"},
  };
  for (const Case& c : cases) {
    const std::string& base = c.base;
    SCOPED_TRACE(c.path);
    Fields f;
    EXPECT_EQ(f.path->SetText(f.record, c.path), 1);
    const std::string& stored = c.stored;
    const Bytes expected = Concat(
        {Words({0x80, static_cast<std::uint32_t>(stored.size() + 5), c.flag}), Text(stored), {0}});
    EXPECT_EQ(f.FileForm(*f.path, base), expected);
    if (c.flag == 0) {
      EXPECT_EQ(MakeRelativePath(c.path, base), stored);
    }

    // Reading puts the base in front and resolves the result.
    Fields back;
    EXPECT_EQ(back.Read(*back.path, Bytes(expected.begin() + 4, expected.end()), base).first, 1);
    EXPECT_EQ(*back.path->GetText(back.record), c.path);
  }
}

TEST(ParamFieldTest, PathReadSetsTheFileNameOffset) {
  Fields f;
  EXPECT_EQ(f.path->SetText(f.record, "C:\\A\\p.jpg"), 1);
  const Bytes file = f.FileForm(*f.path, "C:\\A\\");
  EXPECT_EQ(file, Concat({Words({0x80, 10, 0}), Text("p.jpg"), {0}}));

  Fields back;
  EXPECT_EQ(back.Read(*back.path, Bytes(file.begin() + 4, file.end()), "C:\\A\\").first, 1);
  EXPECT_EQ(*back.path->GetText(back.record), "C:\\A\\p.jpg");
  EXPECT_EQ(back.pathOffset->GetInt(back.record), 5);

  // Without a base every path is stored absolute.
  Fields absolute;
  EXPECT_EQ(absolute.path->SetText(absolute.record, "C:\\A\\p.jpg"), 1);
  EXPECT_EQ(absolute.FileForm(*absolute.path),
            Concat({Words({0x80, 15, 1}), Text("C:\\A\\p.jpg"), {0}}));
  // Images always hold the full path, whatever the base.
  EXPECT_EQ(f.ImageForm(*f.path), Concat({Words({0x80, 16, 1}), Text("C:\\A\\p.jpg"), {0, 0}}));
}

TEST(ParamFieldTest, CommonSeparators) {
  EXPECT_EQ(CountCommonSeparators("C:\\A\\B\\x.jpg", ""), 0);
  EXPECT_EQ(CountCommonSeparators("C:\\A\\B\\x.jpg", "C:\\A\\B\\"), 3);
  EXPECT_EQ(CountCommonSeparators("C:\\A\\C\\x.jpg", "C:\\A\\B\\"), 2);
  EXPECT_EQ(CountCommonSeparators("D:\\x.jpg", "C:\\A\\B\\"), 0);
  EXPECT_EQ(CountCommonSeparators("C:\\A", "C:\\A\\B\\"), 1);
}

TEST(ParamFieldTest, PathDataLongerThanAPathBufferIsRejected) {
  // 264 = the flag word and 260 bytes: a path of 259 characters and its NUL.
  const std::string longest = "C:\\" + std::string(256, 'a');
  Fields f;
  auto [accepted, left] = f.Read(*f.path, Concat({Words({264, 1}), Text(longest), {0}}));
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(*f.path->GetText(f.record), longest);

  // 265: the rest of the parameter (flag and 261 bytes) is left for the caller.
  Fields g;
  EXPECT_EQ(g.path->SetText(g.record, "C:\\kept.jpg"), 1);
  auto [rejected, rest] = g.Read(*g.path, Concat({Words({265, 1}), Text(longest + "b"), {0}}));
  EXPECT_EQ(rejected, 0);
  EXPECT_EQ(rest, 4u + 261u);
  EXPECT_EQ(*g.path->GetText(g.record), "C:\\kept.jpg");

  // A length below the flag word wraps round and is rejected the same way.
  EXPECT_EQ(g.Read(*g.path, Words({2, 1})).first, 0);

  // A relative path whose full form would not fit is rejected too.
  Fields h;
  const std::string deep = "C:\\" + std::string(200, 'b') + "\\";
  EXPECT_EQ(
      h.Read(*h.path, Concat({Words({4 + 101, 0}), Text(std::string(100, 'c')), {0}}), deep).first,
      0);
}

TEST(ParamFieldTest, IntegerOfAnotherLengthIsRejectedWithItsDataUnread) {
  Fields f;
  EXPECT_EQ(f.number->SetInt(f.record, 9), 1);
  auto [result, left] = f.Read(*f.number, Words({8, 1, 2}));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(left, 8u);
  EXPECT_EQ(f.number->GetInt(f.record), 9);
}

TEST(ParamFieldTest, ImageParameterOfAnotherNumberIsRejected) {
  Fields f;
  EXPECT_EQ(f.path->SetText(f.record, "C:\\kept.jpg"), 1);
  const Bytes other = Concat({Words({0x82, 12, 1}), Text("C:\\x.jpg"), {0, 0, 0}});
  EXPECT_EQ(f.path->LoadFromImage(other, f.record), 0);
  EXPECT_EQ(*f.path->GetText(f.record), "C:\\kept.jpg");
  EXPECT_EQ(f.number->LoadFromImage(Words({0x84, 4, 1}), f.record), 0);
  // An integer of the right number but another length is rejected as well.
  EXPECT_EQ(f.number->LoadFromImage(Words({0x85, 8, 1, 2}), f.record), 0);
}

TEST(ParamFieldTest, StoreKeepsWholeParametersInOrder) {
  Fields f;
  const Bytes first = Concat({Words({0x90, 3}), Text("xyz")});
  const Bytes second = Concat({Words({0x80000091u, 0})});
  const Bytes third = Concat({Words({0x86, 4, 0x01020304})});
  for (const Bytes& p : {first, second, third}) {
    EXPECT_EQ(
        f.Read(*f.store, Bytes(p.begin() + 4, p.end()), {}, platform::LoadLe32(p.data())).first, 1);
  }
  const Bytes all = Concat({first, second, third});
  EXPECT_EQ(f.storeLength->GetInt(f.record), static_cast<std::int32_t>(all.size()));
  EXPECT_EQ(f.FileForm(*f.store), all);
  EXPECT_EQ(f.ImageForm(*f.store), all);

  // The store takes image parameters whole, whatever their number.
  Fields g;
  for (const Bytes& p : {first, second, third}) EXPECT_EQ(g.store->LoadFromImage(p, g.record), 1);
  EXPECT_EQ(g.FileForm(*g.store), all);

  EXPECT_EQ(f.store->Release(f.record), 1);
  EXPECT_EQ(f.store->GetHandle(f.record), nullptr);
}

TEST(ParamFieldTest, StoreThatFailsToReadKeepsWhatItHad) {
  Fields f;
  ASSERT_EQ(f.Read(*f.store, Concat({Words({3}), Text("xyz")}), {}, 0x90).first, 1);
  const Bytes before = f.FileForm(*f.store);

  EXPECT_EQ(f.Read(*f.store, Concat({Words({10}), Text("short")}), {}, 0x91).first, 0);
  EXPECT_EQ(f.FileForm(*f.store), before);

  // A store whose count says it holds bytes but has no block cannot write them.
  Fields g;
  EXPECT_EQ(g.storeLength->SetInt(g.record, 8), 1);
  Bytes out;
  MemoryByteSink sink(out);
  EXPECT_EQ(g.store->WriteToFile(sink, g.record, {}), 0);
  ParamImage image;
  EXPECT_EQ(g.store->SaveToImage(image, g.record), 0);
}

TEST(ParamFieldTest, HostileLengthsFailWithoutAHugeAllocation) {
  // Each length claims far more data than the few bytes that follow it.
  Fields f;
  EXPECT_EQ(f.text->SetText(f.record, "kept"), 1);
  EXPECT_EQ(f.Read(*f.text, Concat({Words({0xFFFFFFF0u}), Text("abcd")})).first, 0);
  EXPECT_EQ(*f.text->GetText(f.record), "kept");

  EXPECT_EQ(f.Read(*f.store, Concat({Words({0xFFFFFFF0u}), Text("abcd")}), {}, 0x90).first, 0);
  EXPECT_EQ(f.Read(*f.store, Concat({Words({0xFFFFFFFFu}), Text("abcd")}), {}, 0x90).first, 0);
  EXPECT_EQ(f.storeLength->GetInt(f.record), 0);
  EXPECT_EQ(f.store->GetHandle(f.record), nullptr);

  // A store whose byte count would pass the int32 range refuses another parameter, from a file
  // or from an image.
  Fields g;
  EXPECT_EQ(g.storeLength->SetInt(g.record, 0x7FFFFFF8), 1);
  EXPECT_EQ(g.Read(*g.store, Concat({Words({4}), Text("abcd")}), {}, 0x90).first, 0);
  EXPECT_EQ(g.store->LoadFromImage(Concat({Words({0x90, 4}), Text("abcd")}), g.record), 0);
  EXPECT_EQ(g.storeLength->GetInt(g.record), 0x7FFFFFF8);

  // An image parameter whose length runs past the image is refused by every kind.
  const Bytes cut = Concat({Words({0x82, 0x7FFFFFFF}), Text("ab")});
  EXPECT_EQ(f.text->LoadFromImage(cut, f.record), 0);
  EXPECT_EQ(f.store->LoadFromImage(cut, f.record), 0);
  EXPECT_EQ(f.path->LoadFromImage(Concat({Words({0x80, 0xFFFFFFFFu, 1})}), f.record), 0);
}

TEST(ParamFieldTest, HostileLengthsInAFileAreCheckedAgainstItsSize) {
  testkit::TempDrive drive('C');
  const Bytes bytes = Concat({Words({0xFFFFFFF0u}),
                              Text("abcd"),
                              Words({0xFFFFFFF8u}),
                              Text("efgh"),
                              Words({3}),
                              Text("ok"),
                              {0}});
  ASSERT_TRUE(drive.WriteFile("params.bin", bytes));
  platform::File file = platform::File::Open("C:\\params.bin", platform::OpenMode::Read);
  ASSERT_TRUE(file.IsOpen());
  FileByteSource source(file);

  Fields f;
  EXPECT_EQ(f.text->ReadFromFile(source, f.record, 0x82, {}), 0);
  ASSERT_EQ(source.Skip(4), 1);  // a reader goes on after the length word
  EXPECT_EQ(f.store->ReadFromFile(source, f.record, 0x90, {}), 0);
  EXPECT_EQ(f.storeLength->GetInt(f.record), 0);
  ASSERT_EQ(source.Skip(4), 1);
  EXPECT_EQ(f.text->ReadFromFile(source, f.record, 0x82, {}), 1);
  EXPECT_EQ(*f.text->GetText(f.record), "ok");
  EXPECT_EQ(source.Remaining(), 0u);
}

TEST(ParamFieldTest, OperationsOfAnotherKindDoNothing) {
  Fields f;
  EXPECT_EQ(f.text->SetInt(f.record, 5), 0);
  EXPECT_EQ(f.number->SetText(f.record, "x"), 0);
  EXPECT_EQ(f.number->SetHandle(f.record, Block{1, 2}), 0);
  EXPECT_FALSE(f.number->GetText(f.record));
  EXPECT_EQ(f.text->GetInt(f.record), 0);
  EXPECT_EQ(*f.text->GetText(f.record), "");
  EXPECT_EQ(f.number->GetInt(f.record), 0);

  ParamField base;
  EXPECT_EQ(base.Kind(), FieldKind::kNone);
  EXPECT_EQ(base.SlotSize(), 0);
  EXPECT_EQ(base.InitValue(f.record), 0);
  EXPECT_EQ(base.Release(f.record), 0);
  EXPECT_EQ(f.number->Kind(), FieldKind::kInteger);
  EXPECT_EQ(f.text->Kind(), FieldKind::kText);
  EXPECT_EQ(f.path->Kind(), FieldKind::kText);
  EXPECT_EQ(f.store->Kind(), FieldKind::kBlock);
}

TEST(ParamFieldTest, DibPairReleasesBothBlocksTogether) {
  RecordSchema schema;
  auto* header = schema.Add<DibPairParamField>(0, true);
  auto* pixels = schema.Add<HandleParamField>(0, true);
  header->SetPartner(pixels);
  Record record = schema.NewRecord();
  EXPECT_EQ(schema.InitRecord(record), 1);

  EXPECT_EQ(header->SetHandle(record, Block(40, 1)), 1);
  EXPECT_EQ(pixels->SetHandle(record, Block(12, 2)), 1);
  EXPECT_TRUE(header->HoldsValue(record));
  // The partner's own release leaves its block to the pair.
  EXPECT_EQ(pixels->Release(record), 1);
  ASSERT_NE(pixels->GetHandle(record), nullptr);
  EXPECT_EQ(header->Release(record), 1);
  EXPECT_EQ(header->GetHandle(record), nullptr);
  EXPECT_EQ(pixels->GetHandle(record), nullptr);

  EXPECT_EQ(header->SetMarker(record), 1);
  EXPECT_TRUE(header->HoldsMarker(record));
  EXPECT_TRUE(header->HoldsValue(record));
  EXPECT_EQ(header->GetHandle(record), nullptr);
  EXPECT_EQ(header->Release(record), 1);
  EXPECT_FALSE(header->HoldsValue(record));
  EXPECT_EQ(pixels->GetHandle(record), nullptr);

  // Memory is never stored.
  Bytes out;
  MemoryByteSink sink(out);
  EXPECT_EQ(header->SetHandle(record, Block(40, 1)), 1);
  EXPECT_EQ(header->WriteToFile(sink, record, {}), 1);
  EXPECT_EQ(header->StoredSize(record, {}), 0);
  EXPECT_TRUE(out.empty());
}

TEST(ParamFieldTest, WriteFailuresAreReported) {
  Fields f;
  EXPECT_EQ(f.number->SetInt(f.record, 1), 1);
  EXPECT_EQ(f.text->SetText(f.record, "abc"), 1);
  EXPECT_EQ(f.path->SetText(f.record, "C:\\x.jpg"), 1);
  for (const ParamField* field :
       {static_cast<ParamField*>(f.number), static_cast<ParamField*>(f.text),
        static_cast<ParamField*>(f.path)}) {
    Bytes out;
    MemoryByteSink full(out, 6);
    EXPECT_EQ(field->WriteToFile(full, f.record, {}), 0);
  }
}

}  // namespace
}  // namespace zel
