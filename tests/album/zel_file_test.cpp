#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "platform/host.h"
#include "tests/album/capture_notifier.h"
#include "tests/album/zel_bytes.h"
#include "tests/testkit/temp_drive.h"
#include "tests/testkit/unusual_entries.h"

namespace zel {
namespace {

// The byte builders of zel_bytes.h, by which every test states the file it reads or expects.
using namespace test;

class ZelFileTest : public ::testing::Test {
 protected:
  ZelFileTest() { document_.SetNotifier(&notifier_); }

  void Write(std::string_view relative, const Bytes& bytes) {
    ASSERT_TRUE(drive_.WriteFile(relative, bytes));
  }
  Bytes Read(std::string_view relative) const {
    const std::optional<std::string> text = drive_.ReadFile(relative);
    return text ? Bytes(text->begin(), text->end()) : Bytes();
  }
  std::size_t Messages() const { return notifier_.messages.size(); }

  testkit::TempDrive drive_{'C'};
  test::CaptureNotifier notifier_;
  ZelPictureDocument document_;
};

TEST_F(ZelFileTest, WorkedExampleIsWrittenExactlyAndReadBack) {
  ASSERT_TRUE(drive_.MakeDir("A"));
  document_.SetTitle("Trip");
  ASSERT_EQ(document_.AddItem("C:\\A\\p.jpg"), 0u);
  EXPECT_EQ(document_.Save("C:\\A\\album.zel"), AlbumResult::kDone);
  const Bytes written = Read("A\\album.zel");
  EXPECT_EQ(written.size(), 134u);
  EXPECT_EQ(written, test::WorkedExample());

  ZelPictureDocument loaded;
  loaded.SetNotifier(&notifier_);
  EXPECT_EQ(loaded.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(loaded.GetFileName(), "C:\\A\\album.zel");
  EXPECT_EQ(loaded.GetFileNamePart(), "album.zel");
  EXPECT_EQ(loaded.GetSavedAsPath(), "C:\\A\\album.zel");
  EXPECT_EQ(loaded.GetTitle(), "Trip");
  EXPECT_EQ(loaded.GetCoverIndex(), 0);
  ASSERT_EQ(loaded.Count(), 1u);
  EXPECT_EQ(loaded.GetItemPath(0), "C:\\A\\p.jpg");
  EXPECT_EQ(loaded.GetItemCaption(0), "");
  EXPECT_EQ(loaded.GetTransformCode(0), 0);

  // Saved again under its own name, nothing changes and no temporary file stays behind.
  EXPECT_EQ(loaded.Save(), AlbumResult::kDone);
  EXPECT_EQ(Read("A\\album.zel"), test::WorkedExample());
  EXPECT_EQ(platform::FindEntries("C:\\A\\*.tmp").size(), 0u);
  EXPECT_EQ(Messages(), 0u);
}

// Parameters this program does not know come back byte for byte, at the store's place: after the
// album path in the header, after the caption and before 0x84 in an item.
TEST_F(ZelFileTest, ForeignParametersSurviveLoadAndSave) {
  const Bytes headerForeign = Concat({IntParam(5, 77), TextParam(0x90, "kept")});
  const Bytes itemForeign = Concat({Param(0x86, {1, 2, 3}), Param(0x80000087u, {})});
  const Bytes bytes = ZelFile(HeaderParams(1, "Trip", "C:\\A\\album.zel", headerForeign),
                              {ItemParams(0, "p.jpg", 3, "first", itemForeign),
                               ItemParams(1, "D:\\q.jpg", 0, "", Param(0x86, {9}))});
  Write("A\\album.zel", bytes);

  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(document_.GetTransformCode(0), 3);
  EXPECT_EQ(document_.GetItemCaption(0), "first");
  EXPECT_EQ(document_.GetItemPath(1), "D:\\q.jpg");
  EXPECT_EQ(document_.Save(), AlbumResult::kDone);
  EXPECT_EQ(Read("A\\album.zel"), bytes);

  // In another order in the file, they are written back at the store's place.
  const Bytes shuffled =
      ZelFile(Concat({IntParam(5, 77), HeaderParams(1, "Trip", "C:\\A\\album.zel")}),
              {Concat({Param(0x86, {1, 2, 3}), IntParam(0x85, 3), ItemParams(0, "p.jpg", 3)})});
  Write("A\\album.zel", shuffled);
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(document_.Save(), AlbumResult::kDone);
  EXPECT_EQ(Read("A\\album.zel"),
            ZelFile(HeaderParams(1, "Trip", "C:\\A\\album.zel", IntParam(5, 77)),
                    {ItemParams(0, "p.jpg", 3, "", Param(0x86, {1, 2, 3}))}));
  EXPECT_EQ(Messages(), 0u);
}

TEST_F(ZelFileTest, AlbumWithoutItems) {
  ASSERT_TRUE(drive_.MakeDir("A"));
  document_.SetTitle("Empty");
  EXPECT_EQ(document_.Save("C:\\A\\empty.zel"), AlbumResult::kDone);
  const Bytes bytes = ZelFile(HeaderParams(0, "Empty", "C:\\A\\empty.zel"), {});
  EXPECT_EQ(Read("A\\empty.zel"), bytes);

  ZelPictureDocument loaded;
  EXPECT_EQ(loaded.Load("C:\\A\\empty.zel"), AlbumResult::kDone);
  EXPECT_EQ(loaded.GetTitle(), "Empty");
  EXPECT_EQ(loaded.Count(), 0u);

  // Cut after the first end marker: the header is there, the result says the file is not whole.
  Write("A\\cut.zel", Bytes(bytes.begin(), bytes.end() - 4));
  EXPECT_EQ(loaded.Load("C:\\A\\cut.zel"), AlbumResult::kCut);
  EXPECT_EQ(loaded.GetTitle(), "Empty");
  EXPECT_EQ(loaded.GetFileName(), "C:\\A\\cut.zel");
  EXPECT_EQ(loaded.Count(), 0u);
}

TEST_F(ZelFileTest, ChangedMagicFailsSilently) {
  const Bytes good = test::WorkedExample();
  for (std::size_t i = 0; i < 16; ++i) {
    Bytes bytes = good;
    bytes[i] ^= 0x20;
    Write("A\\album.zel", bytes);
    EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kNotAnAlbum) << i;
    EXPECT_EQ(document_.Count(), 0u) << i;
    EXPECT_EQ(document_.GetTitle(), "") << i;
  }
  // A header marker other than 0xFFFFFFFF, likewise.
  Bytes bytes = good;
  bytes[16] = 0xFE;
  Write("A\\album.zel", bytes);
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kNotAnAlbum);
  EXPECT_EQ(Messages(), 0u);
}

TEST_F(ZelFileTest, LoadSaysWhyAFileCannotBeRead) {
  ASSERT_TRUE(drive_.MakeDir("A\\folder.zel"));
  Write("A\\album.zel", test::WorkedExample());
  namespace fs = std::filesystem;
  const fs::path locked = drive_.HostPath("A\\album.zel");
  fs::permissions(locked, fs::perms::all, fs::perm_options::remove);
  const bool asRoot = std::ifstream(locked).is_open();  // root reads whatever the permissions

  struct Case {
    std::string name;
    AlbumResult result;
  };
  std::vector<Case> cases = {
      {"C:\\A\\missing.zel", AlbumResult::kNoSuchFile},
      {"C:\\B\\missing.zel", AlbumResult::kNoSuchFile},
      {"C:\\A\\folder.zel", AlbumResult::kIsFolder},
      {"C:\\" + std::string(300, 'n') + ".zel", AlbumResult::kBadName},
      {"Q:\\unmapped.zel", AlbumResult::kNoSuchFile},
  };
  if (!asRoot) cases.push_back({"C:\\A\\album.zel", AlbumResult::kCannotOpen});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(document_.Load(c.name), c.result);
  }
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(Messages(), 0u);
}

// The album shows nothing itself: without a notifier a rejected parameter is only a result.
TEST_F(ZelFileTest, WithoutANotifierNothingIsPrinted) {
  Bytes badTitle;
  test::AppendWord(badTitle, 2);
  test::AppendWord(badTitle, 40);
  Write("A\\album.zel", ZelFile(badTitle, {}));
  ZelPictureDocument quiet;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(quiet.Load("C:\\A\\album.zel"), AlbumResult::kDamaged);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ZelFileTest, RecordedAlbumPathBecomesTheSavedAsPath) {
  Write("new\\x.zel", ZelFile(HeaderParams(0, "Old", "D:\\old\\x.zel"), {ItemParams(0, "p.jpg")}));
  EXPECT_EQ(document_.Load("C:\\new\\x.zel"), AlbumResult::kDone);
  EXPECT_EQ(document_.GetFileName(), "C:\\new\\x.zel");
  EXPECT_EQ(document_.GetSavedAsPath(), "D:\\old\\x.zel");
  // Relative picture paths go by the file's real folder, not the recorded one.
  EXPECT_EQ(document_.GetItemPath(0), "C:\\new\\p.jpg");

  // Without a recorded path, the saved-as path is the file's own.
  Write("new\\bare.zel", ZelFile(IntParam(1, 0), {}));
  EXPECT_EQ(document_.Load("C:\\new\\bare.zel"), AlbumResult::kDone);
  EXPECT_EQ(document_.GetSavedAsPath(), "C:\\new\\bare.zel");

  // A damaged album keeps its real name too, so that saving it never writes elsewhere.
  const Bytes whole = ZelFile(HeaderParams(0, "Old", "D:\\old\\x.zel"), {});
  Write("new\\cut.zel", Bytes(whole.begin(), whole.end() - 8));
  EXPECT_EQ(document_.Load("C:\\new\\cut.zel"), AlbumResult::kCut);
  EXPECT_EQ(document_.GetFileName(), "C:\\new\\cut.zel");
  EXPECT_EQ(document_.GetSavedAsPath(), "D:\\old\\x.zel");
}

// Pictures in the album's folder tree are stored relative to it, so an album moved with its
// pictures still finds them; pictures on other drives are stored absolute.
TEST_F(ZelFileTest, PicturePathsRelativeToTheAlbumFolder) {
  ASSERT_TRUE(drive_.MakeDir("A\\B"));
  for (const char* path :
       {"C:\\A\\B\\sub\\x.jpg", "C:\\A\\C\\y.jpg", "D:\\z.jpg", "c:\\A\\B\\w.jpg"}) {
    ASSERT_NE(document_.AddItem(path), ZelDocument::kNoItem) << path;
  }
  EXPECT_EQ(document_.Save("C:\\A\\B\\album.zel"), AlbumResult::kDone);
  const Bytes expected = ZelFile(HeaderParams(0, "", "C:\\A\\B\\album.zel"),
                                 {ItemParams(0, "sub\\x.jpg"), ItemParams(0, "..\\C\\y.jpg"),
                                  ItemParams(1, "D:\\z.jpg"), ItemParams(1, "c:\\A\\B\\w.jpg")});
  EXPECT_EQ(Read("A\\B\\album.zel"), expected);

  Write("M\\N\\moved.zel", expected);
  ZelPictureDocument moved;
  EXPECT_EQ(moved.Load("C:\\M\\N\\moved.zel"), AlbumResult::kDone);
  EXPECT_EQ(moved.GetItemPath(0), "C:\\M\\N\\sub\\x.jpg");
  EXPECT_EQ(moved.GetItemPath(1), "C:\\M\\C\\y.jpg");
  EXPECT_EQ(moved.GetItemPath(2), "D:\\z.jpg");
}

// A path no drive of this host reaches is still a path: kept as written, it loses no item after
// it and comes back byte for byte.
TEST_F(ZelFileTest, NetworkPathsAreKeptAsWritten) {
  const Bytes album = ZelFile(
      HeaderParams(2, "Trip", "C:\\A\\album.zel"),
      {ItemParams(0, "a.jpg"), ItemParams(1, "\\\\server\\share\\x.jpg", 3, "far away"),
       ItemParams(1, "\\\\server\\share\\..\\.\\y.jpg"), ItemParams(0, "b.jpg", 0, "after it")});
  Write("A\\album.zel", album);
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(Messages(), 0u);
  ASSERT_EQ(document_.Count(), 4u);
  EXPECT_EQ(document_.GetItemPath(1), "\\\\server\\share\\x.jpg");
  EXPECT_EQ(document_.GetItemCaption(1), "far away");
  EXPECT_EQ(document_.GetTransformCode(1), 3);
  EXPECT_EQ(document_.GetItemPath(2), "\\\\server\\share\\..\\.\\y.jpg");
  EXPECT_EQ(document_.GetItemPath(3), "C:\\A\\b.jpg");
  EXPECT_EQ(document_.GetItemCaption(3), "after it");
  EXPECT_EQ(document_.GetCoverIndex(), 2);

  EXPECT_EQ(document_.Save(), AlbumResult::kDone);
  EXPECT_EQ(Read("A\\album.zel"), album);

  // Set by hand or copied to another album, it stays as written too.
  ZelPictureDocument other;
  EXPECT_EQ(other.ImportItem(document_, 1), 0u);
  EXPECT_EQ(other.GetItemPath(0), "\\\\server\\share\\x.jpg");
  EXPECT_EQ(other.SetItemPath(0, "\\\\nas\\photos\\z.jpg"), "\\\\nas\\photos\\z.jpg");
  EXPECT_EQ(other.AddItem("\\\\" + std::string(300, 'n')), ZelDocument::kNoItem);
}

TEST_F(ZelFileTest, StrayMarkersAreKeywords) {
  // 0xFFFFFFFF in the header is a parameter of number 0xFFFFFF: kept in the header's store.
  // 0xFFFF0001 among the items is one of number 0xFF0001: kept in the item's store.
  const Bytes headerStray = Param(0xFFFFFFFFu, {4, 3, 2, 1});
  const Bytes itemStray = Param(0xFFFF0001u, {7});
  const Bytes bytes = ZelFile(HeaderParams(0, "T", "C:\\A\\album.zel", headerStray),
                              {ItemParams(0, "a.jpg"), ItemParams(0, "b.jpg", 0, "", itemStray)});
  Write("A\\album.zel", bytes);
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(document_.Count(), 2u);
  EXPECT_EQ(document_.Save(), AlbumResult::kDone);
  EXPECT_EQ(Read("A\\album.zel"), bytes);

  // The store numbers 0x7F and 0xFF are read and dropped.
  Write("A\\album.zel",
        ZelFile(Concat({HeaderParams(0, "T", "C:\\A\\album.zel"), IntParam(0x7F, 1)}),
                {Concat({ItemParams(0, "a.jpg"), IntParam(0xFF, 1)})}));
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(document_.Save(), AlbumResult::kDone);
  EXPECT_EQ(Read("A\\album.zel"),
            ZelFile(HeaderParams(0, "T", "C:\\A\\album.zel"), {ItemParams(0, "a.jpg")}));

  // A parameter after a header ended by the end marker has no item to go into.
  Bytes orphan = ZelFile(HeaderParams(0, "T", "C:\\A\\album.zel"), {});
  orphan.resize(orphan.size() - 4);
  orphan = Concat({orphan, IntParam(0x85, 1)});
  test::AppendWord(orphan, 0xFFFF0000u);
  Write("A\\album.zel", orphan);
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDamaged);
  EXPECT_EQ(document_.GetTitle(), "T");
  EXPECT_EQ(document_.Count(), 0u);
  EXPECT_EQ(Messages(), 0u);
}

TEST_F(ZelFileTest, RejectedParameterShowsOneMessage) {
  // A picture path whose length word is 300, then an integer of length 8: one message, for the
  // first, and the load stops there.
  Bytes badPath;
  test::AppendWord(badPath, 0x80);
  test::AppendWord(badPath, 300);
  test::AppendWord(badPath, 1);
  Write("A\\album.zel",
        ZelFile(HeaderParams(0, "T", "C:\\A\\album.zel"),
                {Concat({badPath, Param(0x85, Bytes(8, 0))}), ItemParams(0, "b.jpg")}));
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDamaged);
  ASSERT_EQ(Messages(), 1u);
  EXPECT_EQ(notifier_.messages[0].caption, "Save Error Contetns");
  EXPECT_EQ(notifier_.messages[0].text,
            platform::Utf8ToCp932("Zelのロードでエラーが発生しました。 ParamNo:0  Keyword:80"));
  EXPECT_EQ(document_.Count(), 1u);

  // In the header, reading goes on to the first item marker; the items are not read.
  notifier_.messages.clear();
  Write("A\\album.zel",
        ZelFile(Concat({Param(1, Bytes(8, 0)), TextParam(2, "Still read"), Param(1, Bytes(8, 0))}),
                {ItemParams(0, "a.jpg")}));
  EXPECT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDamaged);
  ASSERT_EQ(Messages(), 1u);
  EXPECT_EQ(notifier_.messages[0].text,
            platform::Utf8ToCp932("Zelのロードでエラーが発生しました。 ParamNo:0  Keyword:1"));
  EXPECT_EQ(document_.GetTitle(), "Still read");
  // The first item marker adds the item; its parameters are not read.
  ASSERT_EQ(document_.Count(), 1u);
  EXPECT_EQ(document_.GetItemPath(0), "");
}

// A richer album, cut after every length: never a crash, at most one message, and a whole load
// only once the item section's end marker is there.
TEST_F(ZelFileTest, TruncatedAnywhere) {
  const Bytes bytes = ZelFile(HeaderParams(1, "Trip", "C:\\A\\album.zel", IntParam(5, 77)),
                              {ItemParams(0, "p.jpg", 2, "caption", Param(0x86, {1, 2, 3})),
                               ItemParams(1, "D:\\q.jpg", 0, "", TextParam(0x83, "x"))});
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    Write("A\\album.zel", Bytes(bytes.begin(), bytes.begin() + cut));
    notifier_.messages.clear();
    const AlbumResult result = document_.Load("C:\\A\\album.zel");
    EXPECT_EQ(result == AlbumResult::kDone, cut >= bytes.size() - 4) << cut;
    if (cut < 16) {
      EXPECT_EQ(result, AlbumResult::kNotAnAlbum) << cut;
    }
    EXPECT_LE(Messages(), 1u) << cut;
    EXPECT_EQ(document_.GetFileName(), "C:\\A\\album.zel") << cut;
  }
}

// Lengths up to 0xFFFFFFFF in every kind of parameter: a clean 0 with at most one message.
TEST_F(ZelFileTest, HostileLengthsFailCleanly) {
  const auto withLength = [](std::uint32_t keyword, std::uint32_t length) {
    Bytes out;
    test::AppendWord(out, keyword);
    test::AppendWord(out, length);
    test::AppendWord(out, 1);  // a path flag, or the start of the data
    return out;
  };
  const Bytes tail = ItemParams(0, "p.jpg");
  for (std::uint32_t length : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x10000u}) {
    for (std::uint32_t keyword : {1u, 2u, 3u, 0x80000003u, 5u, 0x7Fu}) {
      Write("A\\album.zel", ZelFile(withLength(keyword, length), {tail}));
      notifier_.messages.clear();
      EXPECT_NE(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone) << keyword << " " << length;
      EXPECT_LE(Messages(), 1u);
    }
    for (std::uint32_t keyword : {0x80u, 0x82u, 0x83u, 0x84u, 0x85u, 0x86u, 0xFFu}) {
      Write("A\\album.zel", ZelFile(IntParam(1, 0), {Concat({tail, withLength(keyword, length)})}));
      notifier_.messages.clear();
      EXPECT_NE(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone) << keyword << " " << length;
      EXPECT_LE(Messages(), 1u);
    }
  }
}

// A save that fails halfway leaves the album on disk as it was.
TEST_F(ZelFileTest, FailedSaveKeepsTheOldAlbum) {
  Write("A\\album.zel", test::WorkedExample());
  ASSERT_EQ(document_.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  document_.SetTitle("Changed");

  // An item store whose byte count says it holds parameters, without the parameters: the item
  // cannot be written; the save goes on to the end and fails.
  ParamField* itemStoreLength = document_.ItemSchema().FieldAt(4);
  EXPECT_EQ(itemStoreLength->SetInt(*document_.ItemRecord(0), 8), 1);
  EXPECT_EQ(document_.Save(), AlbumResult::kWriteFailed);
  ASSERT_EQ(Messages(), 1u);
  EXPECT_EQ(notifier_.messages[0].text,
            platform::Utf8ToCp932("Zelのセーブでエラーが発生しました。 ParamNo:3  Keyword:255"));
  EXPECT_EQ(Read("A\\album.zel"), test::WorkedExample());
  EXPECT_EQ(itemStoreLength->SetInt(*document_.ItemRecord(0), 0), 1);

  // The same in the header ends the save at once.
  notifier_.messages.clear();
  ParamField* headerStoreLength = document_.HeaderSchema().FieldAt(7);
  EXPECT_EQ(headerStoreLength->SetInt(document_.HeaderRecord(), 12), 1);
  EXPECT_EQ(document_.Save(), AlbumResult::kWriteFailed);
  ASSERT_EQ(Messages(), 1u);
  EXPECT_EQ(notifier_.messages[0].text,
            platform::Utf8ToCp932("Zelのセーブでエラーが発生しました。 ParamNo:6  Keyword:127"));
  EXPECT_EQ(Read("A\\album.zel"), test::WorkedExample());
  EXPECT_EQ(headerStoreLength->SetInt(document_.HeaderRecord(), 0), 1);
  EXPECT_EQ(platform::FindEntries("C:\\A\\*.tmp").size(), 0u);

  // A name that cannot be a path keeps the album's name; a save with no name at all fails.
  EXPECT_EQ(document_.Save("C:\\A\\" + std::string(300, 'n') + ".zel"), AlbumResult::kBadName);
  EXPECT_EQ(document_.GetFileName(), "C:\\A\\album.zel");
  ZelPictureDocument unnamed;
  EXPECT_EQ(unnamed.Save(), AlbumResult::kBadName);

  // Into a folder that does not exist, or onto a folder: nothing is written.
  EXPECT_EQ(unnamed.Save("C:\\none\\album.zel"), AlbumResult::kNoSuchFile);
  ASSERT_TRUE(drive_.MakeDir("A\\folder.zel"));
  EXPECT_EQ(unnamed.Save("C:\\A\\folder.zel"), AlbumResult::kIsFolder);

  // A read-only album is not replaced.
  namespace fs = std::filesystem;
  const fs::path host = drive_.HostPath("A\\album.zel");
  fs::permissions(host, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(document_.Save(), AlbumResult::kReadOnly);
  EXPECT_EQ(Read("A\\album.zel"), test::WorkedExample());
  fs::permissions(host, fs::perms::owner_write, fs::perm_options::add);

  // Once sound again, the save replaces the album.
  EXPECT_EQ(document_.Save(), AlbumResult::kDone);
  EXPECT_EQ(Read("A\\album.zel"),
            ZelFile(HeaderParams(0, "Changed", "C:\\A\\album.zel"), {ItemParams(0, "p.jpg")}));
}

// An album is saved as a file in its folder: a link under its name is replaced, never followed;
// a pipe, a socket or a device there is neither written into nor replaced.
TEST_F(ZelFileTest, ASaveReplacesALinkAndLeavesWhatIsNotAFile) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(drive_.MakeDir("A"));
  ASSERT_TRUE(drive_.WriteFile("elsewhere\\kept.zel", "keep me"));
  ASSERT_TRUE(testkit::MakePipe(drive_.HostPath("elsewhere/pipe")));
  const struct {
    const char* name;
    std::function<bool(const std::string& host)> plant;
    AlbumResult result;
  } cases[] = {
      {"link-to-device.zel",
       [](const std::string& host) {
         fs::create_symlink("/dev/full", host);  // where it exists, a write through it would fail
         return true;
       },
       AlbumResult::kDone},
      {"link-to-pipe.zel",
       [&](const std::string& host) {
         fs::create_symlink(drive_.HostPath("elsewhere/pipe"), host);
         return true;
       },
       AlbumResult::kDone},
      {"link-to-file.zel",
       [&](const std::string& host) {
         fs::create_symlink(drive_.HostPath("elsewhere/kept.zel"), host);
         return true;
       },
       AlbumResult::kDone},
      {"pipe.zel", testkit::MakePipe, AlbumResult::kNotAFile},
      {"socket.zel", testkit::MakeSocket, AlbumResult::kNotAFile},
      {"device.zel",
       [](const std::string& host) { return testkit::MakeDevice(host, testkit::Device::kNull); },
       AlbumResult::kNotAFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = drive_.HostPath(std::string("A/") + c.name);
    if (!c.plant(host)) continue;  // a device, where this machine does not let the tests make one
    const fs::file_type before = fs::symlink_status(host).type();
    ZelPictureDocument album;
    album.SetTitle("Saved");
    EXPECT_EQ(album.Save(std::string("C:\\A\\") + c.name), c.result);
    if (c.result == AlbumResult::kDone) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host)));
      ZelPictureDocument again;
      EXPECT_EQ(again.Load(std::string("C:\\A\\") + c.name), AlbumResult::kDone);
      EXPECT_EQ(again.GetTitle(), "Saved");
    } else {
      EXPECT_EQ(fs::symlink_status(host).type(), before);
    }
  }
  EXPECT_EQ(drive_.ReadFile("elsewhere\\kept.zel"), "keep me");
  EXPECT_TRUE(fs::is_fifo(drive_.HostPath("elsewhere/pipe")));
  EXPECT_EQ(platform::FindEntries("C:\\A\\*.tmp").size(), 0u);
}

}  // namespace
}  // namespace zel
