#include "album/title_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "tests/album/zel_bytes.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using test::Bytes;
using test::Concat;
using test::HeaderParams;
using test::IntParam;
using test::ItemParams;
using test::Param;
using test::PathParam;
using test::ZelFile;

constexpr std::size_t kCapacity = platform::kMaxPath;

class TitleReaderTest : public ::testing::Test {
 protected:
  // Writes C:\A\<name> and returns its program path.
  std::string Write(const Bytes& bytes, const std::string& name = "album.zel") {
    EXPECT_TRUE(drive_.WriteFile("A\\" + name, bytes));
    return "C:\\A\\" + name;
  }

  testkit::TempDrive drive_{'C'};
};

TEST_F(TitleReaderTest, WorkedExampleGivesTitleAndCover) {
  const std::string file = Write(test::WorkedExample());
  std::string cover;
  std::string title;
  EXPECT_EQ(ReadZelTitle(file, &cover, &title, kCapacity), AlbumResult::kDone);
  EXPECT_EQ(title, "Trip");
  EXPECT_EQ(cover, "C:\\A\\p.jpg");

  // Each question on its own, as the open-album dialog asks them.
  title = "stale";
  EXPECT_EQ(ReadZelTitle(file, nullptr, &title, kCapacity), AlbumResult::kDone);
  EXPECT_EQ(title, "Trip");
  cover.clear();
  EXPECT_EQ(ReadZelTitle(file, &cover, nullptr, 0), AlbumResult::kDone);
  EXPECT_EQ(cover, "C:\\A\\p.jpg");
}

TEST_F(TitleReaderTest, TitleIsCutToCapacityMinusOne) {
  const std::string file = Write(test::WorkedExample());
  const struct {
    std::size_t capacity;
    std::string title;
  } cases[] = {{1, ""}, {2, "T"}, {3, "Tr"}, {5, "Trip"}, {6, "Trip"}};
  for (const auto& c : cases) {
    std::string title = "stale";
    EXPECT_EQ(ReadZelTitle(file, nullptr, &title, c.capacity), AlbumResult::kDone) << c.capacity;
    EXPECT_EQ(title, c.title) << c.capacity;
  }
  // Capacity 0: the title is not asked for and left alone.
  std::string title = "untouched";
  EXPECT_EQ(ReadZelTitle(file, nullptr, &title, 0), AlbumResult::kDone);
  EXPECT_EQ(title, "untouched");
}

TEST_F(TitleReaderTest, CoverIndexSelectsTheItem) {
  const Bytes header = HeaderParams(2, "Three", "C:\\A\\album.zel");
  // Items before the cover are skipped whole by their size word: the first one holds bytes that
  // are no parameters at all, which only a skip by size gets over.
  Bytes garbage;
  test::AppendWord(garbage, 0xFFFF0000u);
  test::AppendWord(garbage, 0xFFFFFFFFu);
  test::AppendWord(garbage, 0x12345678u);
  const Bytes first = Concat({PathParam(0x80, 0, "one.jpg"), garbage});
  const Bytes second = ItemParams(1, "D:\\pics\\two.jpg");
  const Bytes third = ItemParams(0, "..\\B\\three.jpg", 3, "caption");
  const Bytes bytes = ZelFile(header, {first, second, third});
  const std::string file = Write(bytes);

  std::string cover;
  EXPECT_EQ(ReadZelTitle(file, &cover, nullptr, 0), AlbumResult::kDone);
  EXPECT_EQ(cover, "C:\\B\\three.jpg");

  // The third item's parameters after its path are not read: a file cut right after the path
  // still gives the cover.
  const std::size_t pathEnd =
      bytes.size() - 8 - (third.size() - PathParam(0x80, 0, "..\\B\\three.jpg").size());
  const std::string cut = Write(Bytes(bytes.begin(), bytes.begin() + pathEnd), "cut.zel");
  cover.clear();
  EXPECT_EQ(ReadZelTitle(cut, &cover, nullptr, 0), AlbumResult::kDone);
  EXPECT_EQ(cover, "C:\\B\\three.jpg");

  // A second-item cover stored absolute.
  const std::string secondCover =
      Write(ZelFile(HeaderParams(1, "", "C:\\A\\x.zel"), {first, second, third}), "second.zel");
  cover.clear();
  EXPECT_EQ(ReadZelTitle(secondCover, &cover, nullptr, 0), AlbumResult::kDone);
  EXPECT_EQ(cover, "D:\\pics\\two.jpg");
}

TEST_F(TitleReaderTest, CoverTransformCodeComesWithTheCover) {
  const Bytes header = HeaderParams(1, "", "C:\\A\\album.zel");
  const Bytes before = ItemParams(0, "a.jpg", 5);
  const Bytes path = PathParam(0x80, 0, "b.jpg");
  const struct {
    const char* name;
    std::vector<Bytes> items;
    std::int32_t transform;
  } cases[] = {
      {"stored after the path", {before, ItemParams(0, "b.jpg", 3), ItemParams(0, "c.jpg", 7)}, 3},
      {"cover is the last item", {before, ItemParams(0, "b.jpg", 6)}, 6},
      {"none stored", {before, path, ItemParams(0, "c.jpg", 7)}, 0},
      {"stored before the path", {before, Concat({IntParam(0x85, 1), path})}, 1},
      {"not a word long", {before, Concat({path, Param(0x85, Bytes(2, 1))})}, 0},
  };
  for (const auto& c : cases) {
    const std::string file = Write(ZelFile(header, c.items));
    std::string cover;
    std::int32_t transform = -1;
    EXPECT_EQ(ReadZelTitle(file, &cover, nullptr, 0, &transform), AlbumResult::kDone) << c.name;
    EXPECT_EQ(cover, "C:\\A\\b.jpg") << c.name;
    EXPECT_EQ(transform, c.transform) << c.name;
  }

  // Asked for, the code needs the whole cover item: a file cut inside it is told.
  const Bytes whole = ZelFile(header, {before, ItemParams(0, "b.jpg", 3)});
  const std::string cut = Write(Bytes(whole.begin(), whole.end() - 12), "cut.zel");
  std::string cover;
  std::int32_t transform = -1;
  EXPECT_EQ(ReadZelTitle(cut, &cover, nullptr, 0, &transform), AlbumResult::kCut);
  EXPECT_EQ(ReadZelTitle(cut, &cover, nullptr, 0), AlbumResult::kDone);
}

TEST_F(TitleReaderTest, MissingCoverItemFails) {
  const std::vector<Bytes> items = {ItemParams(0, "a.jpg"), ItemParams(0, "b.jpg"),
                                    ItemParams(0, "c.jpg")};
  const struct {
    std::int32_t cover;
    AlbumResult result;
  } cases[] = {{5, AlbumResult::kNoCover},
               {3, AlbumResult::kNoCover},
               {-1, AlbumResult::kNoCover},
               {0, AlbumResult::kDone},
               {2, AlbumResult::kDone}};
  for (const auto& c : cases) {
    const std::string file = Write(ZelFile(HeaderParams(c.cover, "T", "C:\\A\\album.zel"), items));
    std::string cover;
    std::string title;
    EXPECT_EQ(ReadZelTitle(file, &cover, &title, kCapacity), c.result) << c.cover;
    EXPECT_EQ(title, "T");
    // The title alone is always there.
    EXPECT_EQ(ReadZelTitle(file, nullptr, &title, kCapacity), AlbumResult::kDone) << c.cover;
  }
}

TEST_F(TitleReaderTest, AlbumWithoutItems) {
  const Bytes bytes = ZelFile(HeaderParams(0, "Empty", "C:\\A\\album.zel"), {});
  const std::string file = Write(bytes);
  std::string title;
  std::string cover;
  EXPECT_EQ(ReadZelTitle(file, nullptr, &title, kCapacity), AlbumResult::kDone);
  EXPECT_EQ(title, "Empty");
  EXPECT_EQ(ReadZelTitle(file, &cover, &title, kCapacity), AlbumResult::kNoCover);
  EXPECT_EQ(cover, "");
}

TEST_F(TitleReaderTest, FileThatIsNeitherZelNorGfi) {
  const std::string file = Write(Bytes(40, 'x'), "notes.txt");
  std::string title = "stale";
  std::string cover;
  EXPECT_EQ(ReadZelTitle(file, nullptr, &title, kCapacity), AlbumResult::kDone);
  EXPECT_EQ(title, "");
  EXPECT_EQ(ReadZelTitle(file, &cover, &title, kCapacity), AlbumResult::kNotAnAlbum);
  EXPECT_EQ(cover, "");

  // Too short to tell, not there at all, or a folder.
  const std::string tiny = Write(Bytes(15, 'x'), "tiny.zel");
  EXPECT_EQ(ReadZelTitle(tiny, nullptr, &title, kCapacity), AlbumResult::kNotAnAlbum);
  EXPECT_EQ(ReadZelTitle("C:\\A\\missing.zel", nullptr, &title, kCapacity),
            AlbumResult::kNoSuchFile);
  EXPECT_EQ(ReadZelTitle("C:\\A", nullptr, &title, kCapacity), AlbumResult::kIsFolder);
}

TEST_F(TitleReaderTest, GfiFileGivesItsCoverPicture) {
  const std::string gfi =
      "--- GFI File Ver1.0 ---\r\n<MAIN>\r\nTitle=Walk\r\nNum=2\r\nGet=2\r\n"
      "<F=1>\r\nFileN=one.jpg\r\n<F=2>\r\nFileN=two.jpg\r\n";
  const std::string file = Write(Bytes(gfi.begin(), gfi.end()), "index.gfi");
  std::string cover;
  std::string title = "stale";
  EXPECT_EQ(ReadZelTitle(file, &cover, &title, kCapacity), AlbumResult::kDone);
  EXPECT_EQ(cover, "C:\\A\\two.jpg");
  EXPECT_EQ(title, "");  // only Zel files give a title here
}

// Cut anywhere, the worked example is cut short until the part that answers the question is
// there; before its 16 bytes of magic it is no album at all.
TEST_F(TitleReaderTest, TruncatedAnywhere) {
  const Bytes bytes = test::WorkedExample();
  const std::size_t headerRead = 16 + 8 + 52 + 8;  // through the first item's size word
  const std::size_t pathRead = headerRead + 18;    // through the first item's path
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string file = Write(Bytes(bytes.begin(), bytes.begin() + cut));
    std::string title;
    std::string cover;
    const auto expected = [&](std::size_t whole) {
      if (cut < 16) return AlbumResult::kNotAnAlbum;
      return cut >= whole ? AlbumResult::kDone : AlbumResult::kCut;
    };
    EXPECT_EQ(ReadZelTitle(file, nullptr, &title, kCapacity), expected(headerRead)) << cut;
    EXPECT_EQ(ReadZelTitle(file, &cover, &title, kCapacity), expected(pathRead)) << cut;
  }
}

// Lengths and sizes far beyond the file end the reading at once: the file is cut short of them, or
// cannot be sound.
TEST_F(TitleReaderTest, HostileLengthsFailCleanly) {
  const Bytes tail = ItemParams(0, "p.jpg");
  Bytes hugeTitle = IntParam(1, 0);
  test::AppendWord(hugeTitle, 2);
  test::AppendWord(hugeTitle, 0xFFFFFFFFu);
  test::AppendText(hugeTitle, "Trip");
  Bytes hugeForeign;
  test::AppendWord(hugeForeign, 9);
  test::AppendWord(hugeForeign, 0xFFFFFFF0u);
  Bytes hugePath;
  test::AppendWord(hugePath, 0x80);
  test::AppendWord(hugePath, 0xFFFFFFFFu);
  test::AppendWord(hugePath, 0);
  Bytes shortPath;
  test::AppendWord(shortPath, 0x80);
  test::AppendWord(shortPath, 2);  // less than the flag word itself
  test::AppendWord(shortPath, 0);
  Bytes longPath = PathParam(0x80, 1, "C:\\" + std::string(258, 'a'));  // 261 bytes with NUL

  const struct {
    const char* name;
    Bytes file;
    AlbumResult result;
  } cases[] = {
      {"title length", ZelFile(hugeTitle, {tail}), AlbumResult::kCut},
      {"foreign length", ZelFile(hugeForeign, {tail}), AlbumResult::kCut},
      {"path length", ZelFile(IntParam(1, 0), {hugePath}), AlbumResult::kDamaged},
      {"path shorter than its flag", ZelFile(IntParam(1, 0), {shortPath}), AlbumResult::kDamaged},
      {"path over 260 bytes", ZelFile(IntParam(1, 0), {longPath}), AlbumResult::kDamaged},
      {"cover past the only item", ZelFile(IntParam(1, 1), {tail}), AlbumResult::kNoCover},
  };
  for (const auto& c : cases) {
    const std::string file = Write(c.file);
    std::string cover;
    std::string title;
    EXPECT_EQ(ReadZelTitle(file, &cover, &title, kCapacity), c.result) << c.name;
    EXPECT_EQ(cover, "") << c.name;
  }

  // An item size that is no size: too small for the keyword just read, or far past the end.
  const struct {
    std::uint32_t size;
    AlbumResult result;
  } sizes[] = {{1u, AlbumResult::kDamaged},
               {3u, AlbumResult::kDamaged},
               {0xFFFFFFFFu, AlbumResult::kCut},
               {0x7FFFFFFFu, AlbumResult::kCut}};
  for (const auto& c : sizes) {
    Bytes bytes = ZelFile(IntParam(1, 1), {tail, tail});
    const std::size_t sizeWord = 16 + 8 + 12 + 4;
    for (int i = 0; i < 4; ++i) bytes[sizeWord + i] = static_cast<std::uint8_t>(c.size >> (8 * i));
    const std::string file = Write(bytes);
    std::string cover;
    EXPECT_EQ(ReadZelTitle(file, &cover, nullptr, 0), c.result) << c.size;
  }

  // A stray end marker in the header ends it: the title is there, the items are not.
  Bytes stray = IntParam(1, 0);
  test::AppendWord(stray, 0xFFFF0000u);
  stray = Concat({stray, test::TextParam(2, "Late")});
  const std::string strayFile = Write(ZelFile(stray, {tail}));
  std::string strayTitle;
  std::string strayCover;
  EXPECT_EQ(ReadZelTitle(strayFile, nullptr, &strayTitle, kCapacity), AlbumResult::kDone);
  EXPECT_EQ(strayTitle, "");
  EXPECT_EQ(ReadZelTitle(strayFile, &strayCover, nullptr, 0), AlbumResult::kNoCover);

  // An item size of 0: the item is skipped parameter by parameter.
  Bytes zeroSize = ZelFile(IntParam(1, 1), {tail, ItemParams(1, "C:\\Z\\two.jpg")});
  for (int i = 0; i < 4; ++i) zeroSize[16 + 8 + 12 + 4 + i] = 0;
  const std::string file = Write(zeroSize);
  std::string cover;
  EXPECT_EQ(ReadZelTitle(file, &cover, nullptr, 0), AlbumResult::kDone);
  EXPECT_EQ(cover, "C:\\Z\\two.jpg");
}

}  // namespace
}  // namespace zel
