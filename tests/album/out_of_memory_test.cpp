// Album operations that run out of memory fail with their result and leave the album sound;
// none of them ends the program. The memory is limited by a ceiling on what the test may
// allocate, raised step by step until the operation goes through, so every allocation along the
// way fails once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "album/zel_document.h"
#include "platform/host.h"
#include "tests/album/memory_ceiling.h"
#include "tests/album/zel_bytes.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using namespace test;

// Runs `attempt` under ceilings from none upward, each a little above the one before, up to the
// first at which it reports success; after each failed attempt `checkFailure` runs without a
// ceiling. False when even a generous ceiling is not enough.
template <typename Attempt, typename Check>
bool RaiseCeilingUntilDone(Attempt attempt, Check checkFailure) {
  for (std::size_t ceiling = 0; ceiling < (1u << 20); ceiling = ceiling + 16 + ceiling / 8) {
    bool done = false;
    {
      const MemoryCeiling limit(ceiling);
      done = attempt();
    }
    if (done) return true;
    checkFailure();
  }
  return false;
}

Bytes ThreeItems() {
  return ZelFile(HeaderParams(1, "Trip", "C:\\A\\album.zel"),
                 {ItemParams(0, "p.jpg", 1, "first"), ItemParams(0, "q.jpg"),
                  ItemParams(1, "D:\\r.jpg", 0, "third", TextParam(0x90, "foreign"))});
}

TEST(OutOfMemoryTest, LoadFailsAndEmptiesTheAlbumOrReadsItWhole) {
  testkit::TempDrive drive('C');
  ASSERT_TRUE(drive.WriteFile("A\\album.zel", ThreeItems()));
  const auto original = drive.ReadFile("A\\album.zel");
  ZelPictureDocument document;
  AlbumResult result = AlbumResult::kDone;
  int failures = 0;
  ASSERT_TRUE(RaiseCeilingUntilDone(
      [&] { return (result = document.Load("C:\\A\\album.zel")) == AlbumResult::kDone; },
      [&] {
        ++failures;
        EXPECT_EQ(result, AlbumResult::kOutOfMemory);
        EXPECT_EQ(document.Count(), 0u);
      }));
  EXPECT_GT(failures, 0);
  ASSERT_EQ(document.Count(), 3u);
  ASSERT_EQ(document.Save(), AlbumResult::kDone);
  EXPECT_EQ(drive.ReadFile("A\\album.zel"), original);
}

TEST(OutOfMemoryTest, SaveFailsAndKeepsTheOldAlbum) {
  testkit::TempDrive drive('C');
  ASSERT_TRUE(drive.WriteFile("A\\album.zel", ThreeItems()));
  ZelPictureDocument document;
  ASSERT_EQ(document.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  document.SetTitle("Changed");
  const auto before = drive.ReadFile("A\\album.zel");
  AlbumResult result = AlbumResult::kDone;
  ASSERT_TRUE(
      RaiseCeilingUntilDone([&] { return (result = document.Save()) == AlbumResult::kDone; },
                            [&] {
                              EXPECT_EQ(result, AlbumResult::kOutOfMemory);
                              EXPECT_EQ(drive.ReadFile("A\\album.zel"), before);
                            }));
  ZelPictureDocument saved;
  ASSERT_EQ(saved.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(saved.GetTitle(), "Changed");
  EXPECT_EQ(saved.Count(), 3u);
}

TEST(OutOfMemoryTest, CopiesAndAddsLeaveNothingHalfDone) {
  testkit::TempDrive drive('C');
  ASSERT_TRUE(drive.WriteFile("A\\album.zel", ThreeItems()));
  ZelPictureDocument source;
  ASSERT_EQ(source.Load("C:\\A\\album.zel"), AlbumResult::kDone);

  ZelPictureDocument target;
  ASSERT_TRUE(
      RaiseCeilingUntilDone([&] { return target.ImportItem(source, 2) != ZelDocument::kNoItem; },
                            [&] { EXPECT_EQ(target.Count(), 0u); }));
  EXPECT_EQ(target.GetItemCaption(0), "third");

  ASSERT_TRUE(
      RaiseCeilingUntilDone([&] { return target.AddItem("C:\\A\\s.jpg") != ZelDocument::kNoItem; },
                            [&] { EXPECT_EQ(target.Count(), 1u); }));
  EXPECT_EQ(target.GetItemPath(1), "C:\\A\\s.jpg");

  // A header copy that fails leaves the album empty, but still its own.
  ASSERT_TRUE(target.SetFileName("C:\\B\\mine.zel"));
  ASSERT_TRUE(RaiseCeilingUntilDone([&] { return target.CopyHeader(source) == 1; },
                                    [&] { EXPECT_EQ(target.GetFileName(), "C:\\B\\mine.zel"); }));
  EXPECT_EQ(target.GetTitle(), "Trip");
  EXPECT_EQ(target.GetFileName(), "C:\\B\\mine.zel");
}

// A 100 MB album of nothing but empty items: the memory runs out long before the end of the
// file (here at a ceiling of 64 MB, which the whole album would pass many times over), and the
// load fails cleanly and quickly.
TEST(OutOfMemoryTest, HundredMegabytesOfEmptyItems) {
  testkit::TempDrive drive('C');
  constexpr std::size_t kItems = 100u * 1024 * 1024 / 8;
  Bytes bytes = ZelFile(IntParam(1, 0), {});
  bytes.resize(bytes.size() - 8);  // the end markers go after the items
  bytes.reserve(bytes.size() + kItems * 8 + 8);
  for (std::size_t i = 0; i < kItems; ++i) {
    AppendWord(bytes, i == 0 ? 0xFFFF0001u : 0xFFFFFFFFu);
    AppendWord(bytes, 0);
  }
  AppendWord(bytes, 0xFFFF0000u);
  AppendWord(bytes, 0xFFFF0000u);
  ASSERT_TRUE(drive.WriteFile("huge.zel", bytes));
  bytes = Bytes();

  ZelPictureDocument document;
  AlbumResult result = AlbumResult::kDone;
  {
    const MemoryCeiling limit(64u << 20);
    result = document.Load("C:\\huge.zel");
  }
  EXPECT_EQ(result, AlbumResult::kOutOfMemory);
  EXPECT_EQ(document.Count(), 0u);
  // The album is fit for use afterwards.
  ASSERT_TRUE(drive.WriteFile("small.zel", ThreeItems()));
  EXPECT_EQ(document.Load("C:\\small.zel"), AlbumResult::kDone);
  EXPECT_EQ(document.Count(), 3u);
}

}  // namespace
}  // namespace zel
