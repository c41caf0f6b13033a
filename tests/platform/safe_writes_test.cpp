// Files that replace their target only when complete, and folder locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"
#include "tests/testkit/temp_drive.h"
#include "tests/testkit/unusual_entries.h"

namespace zel::platform {
namespace {

namespace fs = std::filesystem;

class SafeWritesTest : public ::testing::Test {
 protected:
  // The names of the drive's root folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(c_.Root())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testkit::TempDrive c_{'C'};
};

bool WriteText(ReplacementFile& out, std::string_view text) {
  return out.file().Write(text.data(), text.size()) == 1;
}

TEST_F(SafeWritesTest, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(c_.WriteFile("Album.zel", "old contents"));
  ReplacementFile out = ReplacementFile::Begin("C:\\ALBUM.ZEL");
  ASSERT_TRUE(out.IsOpen());
  ASSERT_TRUE(WriteText(out, "new"));
  EXPECT_EQ(c_.ReadFile("Album.zel"), "old contents");  // nothing shows before the commit
  EXPECT_EQ(out.Commit(), 1);
  EXPECT_EQ(c_.ReadFile("Album.zel"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"Album.zel"});
  EXPECT_EQ(out.Commit(), 0);  // once only
}

TEST_F(SafeWritesTest, AnAbandonedWriteLeavesTheTargetAsItWas) {
  ASSERT_TRUE(c_.WriteFile("pic.jpg", "old picture"));
  {
    ReplacementFile out = ReplacementFile::Begin("C:\\pic.jpg");
    ASSERT_TRUE(WriteText(out, "half a pic"));
    ReplacementFile fresh = ReplacementFile::Begin("C:\\new.jpg");
    ASSERT_TRUE(WriteText(fresh, "half"));
    EXPECT_EQ(Names().size(), 3u);  // two temporary files beside the picture
  }
  EXPECT_EQ(c_.ReadFile("pic.jpg"), "old picture");
  EXPECT_EQ(Names(), std::vector<std::string>{"pic.jpg"});
}

TEST_F(SafeWritesTest, AFolderIsNotReplaced) {
  ASSERT_TRUE(c_.MakeDir("out.jpg"));
  ReplacementFile out = ReplacementFile::Begin("C:\\out.jpg");
  ASSERT_TRUE(WriteText(out, "x"));
  EXPECT_EQ(out.Commit(), 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.jpg"});
  EXPECT_FALSE(ReplacementFile::Begin("C:\\missing\\out.jpg").IsOpen());
}

// A link under the target's name is replaced by the file, never followed, whatever it leads to:
// what is written stays in the target's folder, by either way of putting a file there.
TEST_F(SafeWritesTest, ALinkUnderTheNameIsReplacedNeverFollowed) {
  ASSERT_TRUE(c_.MakeDir("out"));
  ASSERT_TRUE(c_.MakeDir("outside\\folder"));
  ASSERT_TRUE(c_.WriteFile("outside\\file.txt", "keep me"));
  ASSERT_TRUE(testkit::MakePipe(c_.HostPath("outside/pipe")));
  const struct {
    const char* what;
    std::string to;
  } links[] = {
      {"device", "/dev/full"},  // where it exists: every write through the link would fail
      {"pipe", c_.HostPath("outside/pipe")},
      {"folder", c_.HostPath("outside/folder")},
      {"file", c_.HostPath("outside/file.txt")},
      {"nothing", c_.HostPath("outside/gone")},
  };
  for (const auto& link : links) {
    for (const bool staged : {false, true}) {
      const std::string name = std::string(link.what) + (staged ? ".staged" : ".replaced");
      SCOPED_TRACE(name);
      fs::create_symlink(link.to, c_.HostPath("out/" + name));
      if (staged) {
        StagedFile file = StagedFile::Reserve("C:\\out");
        ReplacementFile out = ReplacementFile::Begin(file.Path());
        ASSERT_TRUE(WriteText(out, "new"));
        ASSERT_EQ(out.Commit(), 1);
        EXPECT_EQ(file.PutInPlace("C:\\out\\" + name), StagedFile::Placed::kDone);
      } else {
        ReplacementFile out = ReplacementFile::Begin("C:\\out\\" + name);
        ASSERT_TRUE(WriteText(out, "new"));
        EXPECT_EQ(out.Commit(), 1);
      }
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c_.HostPath("out/" + name))));
      EXPECT_EQ(c_.ReadFile("out\\" + name), "new");
    }
  }
  EXPECT_EQ(c_.ReadFile("outside\\file.txt"), "keep me");
  EXPECT_TRUE(fs::is_fifo(c_.HostPath("outside/pipe")));
  EXPECT_TRUE(fs::is_empty(c_.HostPath("outside/folder")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(c_.HostPath("outside/gone"))));
}

// Entries already standing under the names a save tries: a link planted to redirect the save into
// another file, and a temporary file a killed save left. Neither is written or removed.
TEST_F(SafeWritesTest, EntriesUnderTemporaryNamesAreNeverUsed) {
  ASSERT_TRUE(c_.WriteFile("victim.txt", "keep me"));
  detail::SeedTemporaryNames(7);
  const std::string first = detail::NextTemporaryName();
  const std::string second = detail::NextTemporaryName();
  ASSERT_NE(first, second);
  fs::create_symlink(c_.HostPath("victim.txt"), c_.HostPath(first));
  ASSERT_TRUE(c_.WriteFile(second, "left by a killed save"));

  detail::SeedTemporaryNames(7);
  ReplacementFile out = ReplacementFile::Begin("C:\\album.zel");
  ASSERT_TRUE(out.IsOpen());
  ASSERT_TRUE(WriteText(out, "album"));
  EXPECT_EQ(out.Commit(), 1);

  EXPECT_EQ(c_.ReadFile("album.zel"), "album");
  EXPECT_EQ(c_.ReadFile("victim.txt"), "keep me");
  EXPECT_TRUE(fs::is_symlink(c_.HostPath(first)));
  EXPECT_EQ(c_.ReadFile(second), "left by a killed save");
  EXPECT_EQ(Names().size(), 4u);
}

// A staged file is written through its own path, like any target, and takes its final name later;
// one that is never put in place, or cannot be, goes with its object.
TEST_F(SafeWritesTest, AStagedFileTakesItsNameLaterOrLeavesNothing) {
  ASSERT_TRUE(c_.MakeDir("out"));
  ASSERT_TRUE(c_.WriteFile("out\\pic.jpg", "old picture"));
  ASSERT_TRUE(c_.MakeDir("out\\dir.jpg"));
  {
    StagedFile staged = StagedFile::Reserve("C:\\out");
    ASSERT_TRUE(staged.IsReserved());
    EXPECT_EQ(staged.Path().rfind("C:\\out\\~zel", 0), 0u) << staged.Path();
    ReplacementFile out = ReplacementFile::Begin(staged.Path());
    ASSERT_TRUE(WriteText(out, "new picture"));
    ASSERT_EQ(out.Commit(), 1);
    EXPECT_EQ(c_.ReadFile("out\\pic.jpg"), "old picture");

    // A folder is not replaced; a device is written to, not replaced.
    EXPECT_EQ(staged.PutInPlace("C:\\out\\dir.jpg"), StagedFile::Placed::kNotWritten);
    EXPECT_EQ(staged.LastError(), EISDIR);
    if (testkit::MakeDevice(c_.HostPath("out/full.jpg"), testkit::Device::kFull)) {
      EXPECT_EQ(staged.PutInPlace("C:\\out\\full.jpg"), StagedFile::Placed::kNotWritten);
      EXPECT_EQ(staged.LastError(), ENOSPC);
      EXPECT_TRUE(fs::is_character_file(c_.HostPath("out/full.jpg")));
      fs::remove(c_.HostPath("out/full.jpg"));
    }
    EXPECT_EQ(staged.PutInPlace("C:\\OUT\\PIC.JPG"), StagedFile::Placed::kDone);
    EXPECT_FALSE(staged.IsReserved());
    EXPECT_EQ(c_.ReadFile("out\\pic.jpg"), "new picture");

    StagedFile abandoned = StagedFile::Reserve("C:\\out\\");
    ASSERT_TRUE(abandoned.IsReserved());
    StagedFile moved = std::move(abandoned);
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(c_.HostPath("out"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir.jpg", "pic.jpg"}));
  EXPECT_FALSE(StagedFile::Reserve("C:\\missing").IsReserved());
}

TEST_F(SafeWritesTest, AFolderLockHasOneHolderAtATime) {
  ASSERT_TRUE(c_.MakeDir("Out"));
  {
    FolderLock first = FolderLock::Take("C:\\Out\\");
    EXPECT_EQ(first.state(), FolderLock::State::kHeld);
    EXPECT_EQ(FolderLock::Take("C:\\OUT").state(), FolderLock::State::kBusy);
    FolderLock moved = std::move(first);
    EXPECT_EQ(moved.state(), FolderLock::State::kHeld);
    EXPECT_EQ(FolderLock::Take("C:\\Out").state(), FolderLock::State::kBusy);
  }
  EXPECT_EQ(FolderLock::Take("C:\\Out").state(), FolderLock::State::kHeld);
  EXPECT_EQ(FolderLock::Take("C:\\Missing").state(), FolderLock::State::kUnavailable);
  EXPECT_EQ(Names(), std::vector<std::string>{"Out"});  // no lock file left behind
}

}  // namespace
}  // namespace zel::platform
