// Files and folders through program paths.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel::platform {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh temporary C: drive, which goes away with the fixture.
class FilesTest : public ::testing::Test {
 protected:
  testkit::TempDrive c_{'C'};
};

TEST_F(FilesTest, CreateWriteSeekRead) {
  {
    File out = File::Open("C:\\data.bin", OpenMode::Create);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(out.Write("hello world", 11), 1);
    // Write and Close return 1 on success, and after Close the file reports itself closed.
    EXPECT_EQ(out.Close(), 1);
    EXPECT_FALSE(out.IsOpen());
  }
  // The file is opened in other letter case, since names match regardless of case.
  File in = File::Open("C:\\DATA.BIN", OpenMode::Read);
  ASSERT_TRUE(in.IsOpen());
  EXPECT_EQ(in.Size(), 11u);
  EXPECT_EQ(in.Seek(6, SeekFrom::Begin), 6);
  char buffer[16] = {};
  // Only 5 bytes follow offset 6, so Read returns the count actually read. The zeroed buffer
  // supplies the terminator that EXPECT_STREQ needs.
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);  // at the end
  // Seek returns the new offset from the start: 11 - 5 = 6, then 6 - 1 = 5. A target before the
  // start returns -1.
  EXPECT_EQ(in.Seek(-5, SeekFrom::End), 6);
  EXPECT_EQ(in.Seek(-1, SeekFrom::Current), 5);
  EXPECT_EQ(in.Seek(-100, SeekFrom::Begin), -1);
  // A file opened for reading refuses writes with 0.
  EXPECT_EQ(in.Write("x", 1), 0);  // opened for reading
}

TEST_F(FilesTest, CreateReplacesAndKeepsTheStoredName) {
  ASSERT_TRUE(c_.WriteFile("Out.jpg", "old contents"));
  // Creating over an existing name given in other case truncates that file and keeps its stored
  // spelling Out.jpg, with no OUT.JPG added.
  File out = File::Open("C:\\OUT.JPG", OpenMode::Create);
  ASSERT_TRUE(out.IsOpen());
  EXPECT_EQ(out.Write("new", 3), 1);
  EXPECT_EQ(out.Close(), 1);
  EXPECT_EQ(c_.ReadFile("Out.jpg"), "new");
  EXPECT_FALSE(c_.Exists("OUT.JPG"));
}

TEST_F(FilesTest, ReadWriteKeepsTheContents) {
  ASSERT_TRUE(c_.WriteFile("f", "abcdef"));
  // ReadWrite keeps the existing bytes, so writing two bytes at offset 2 replaces only those two.
  File file = File::Open("C:\\f", OpenMode::ReadWrite);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Seek(2, SeekFrom::Begin), 2);
  EXPECT_EQ(file.Write("XY", 2), 1);
  EXPECT_EQ(file.Close(), 1);
  EXPECT_EQ(c_.ReadFile("f"), "abXYef");
}

TEST_F(FilesTest, OpeningWhatIsNotAFileFails) {
  ASSERT_TRUE(c_.MakeDir("folder"));
  EXPECT_FALSE(File::Open("C:\\folder", OpenMode::Read).IsOpen());
  EXPECT_FALSE(File::Open("C:\\missing.jpg", OpenMode::Read).IsOpen());
  EXPECT_FALSE(File::Open("C:\\missing.jpg", OpenMode::ReadWrite).IsOpen());
  EXPECT_FALSE(File::Open("C:\\no\\such\\folder\\x.jpg", OpenMode::Create).IsOpen());
  // "C:\" followed by 300 characters is longer than a full path may be, so the open fails.
  EXPECT_FALSE(File::Open("C:\\" + std::string(300, 'a'), OpenMode::Create).IsOpen());

  // Devices are no files: /dev/zero would be read without end, and a library is no different.
  ASSERT_EQ(MapDrive('Q', "/dev"), 1);
  // Every open mode is refused for device nodes.
  for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite, OpenMode::Create}) {
    EXPECT_FALSE(File::Open("Q:\\zero", mode).IsOpen());
    EXPECT_FALSE(File::Open("Q:\\null", mode).IsOpen());
  }
  EXPECT_FALSE(Library::Open("Q:\\zero").IsOpen());
  // Even under a one-megabyte limit, reading a device yields nothing.
  EXPECT_FALSE(ReadWholeFile("Q:\\zero", 1 << 20));
  UnmapDrive('Q');
}

TEST_F(FilesTest, MovedFileKeepsItsHandle) {
  File a = File::Open("C:\\a", OpenMode::Create);
  ASSERT_TRUE(a.IsOpen());
  File b = std::move(a);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());
  EXPECT_EQ(b.Write("z", 1), 1);
  // Assigning an empty File releases b's handle before the contents are read back.
  b = File();
  EXPECT_EQ(c_.ReadFile("a"), "z");
}

TEST_F(FilesTest, ReadWholeFileRespectsItsLimit) {
  ASSERT_TRUE(c_.WriteFile("ten", "0123456789"));
  // The limit is inclusive: a 10-byte file fits a limit of 10 and fails at 9. An empty file under
  // a limit of 0 still gives a value, not nullopt.
  EXPECT_EQ(ReadWholeFile("C:\\ten", 10).value_or(std::vector<std::uint8_t>{}).size(), 10u);
  EXPECT_FALSE(ReadWholeFile("C:\\ten", 9).has_value());
  EXPECT_FALSE(ReadWholeFile("C:\\missing", 100).has_value());
  ASSERT_TRUE(c_.WriteFile("empty", ""));
  EXPECT_TRUE(ReadWholeFile("C:\\empty", 0).has_value());
}

TEST_F(FilesTest, Attributes) {
  ASSERT_TRUE(c_.WriteFile("dir\\file.txt", "x"));
  ASSERT_TRUE(c_.WriteFile("locked.txt", "x"));
  // Removing every write bit makes the file read-only as GetAttributes reports it.
  fs::permissions(c_.HostPath("locked.txt"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // A folder reports only the directory bit, whether or not the path ends in a separator, and so
  // does the drive root. Ordinary files report the archive bit.
  EXPECT_EQ(GetAttributes("C:\\dir"), kAttrDirectory);
  EXPECT_EQ(GetAttributes("C:\\dir\\"), kAttrDirectory);
  EXPECT_EQ(GetAttributes("C:\\"), kAttrDirectory);
  EXPECT_EQ(GetAttributes("C:\\dir\\file.txt"), kAttrArchive);
  EXPECT_EQ(GetAttributes("C:\\locked.txt"), kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(GetAttributes("C:\\missing"), kInvalidAttributes);
}

TEST_F(FilesTest, SizeIsSixtyFourBits) {
  {
    File out = File::Open("C:\\big", OpenMode::Create);
    ASSERT_TRUE(out.IsOpen());
    // A sparse file just over 4 GiB: the size must not wrap at 32 bits.
    const std::int64_t last = (std::int64_t{1} << 32) + 4;
    ASSERT_EQ(out.Seek(last, SeekFrom::Begin), last);
    ASSERT_EQ(out.Write("!", 1), 1);
    EXPECT_EQ(out.Size(), static_cast<std::uint64_t>(last) + 1);
  }
  const auto info = GetEntryInfo("C:\\BIG");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->size, (std::uint64_t{1} << 32) + 5);
  // Looked up as BIG, the entry still reports its stored name, big.
  EXPECT_EQ(info->name, "big");
}

TEST_F(FilesTest, TimesCountFrom1601In100Nanoseconds) {
  ASSERT_TRUE(c_.WriteFile("t.jpg", "x"));
  // 2001-01-01 00:00:00 UTC is 978307200 s after 1970 and 12622780800 s after 1601.
  const auto when =
      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(978307200)));
  fs::last_write_time(c_.HostPath("t.jpg"), when);
  // 1601 to 1970 is 11644473600 s, and 978307200 + 11644473600 = 12622780800 s. That is multiplied
  // by 10^7 ticks of 100 ns per second.
  const std::uint64_t expected = 12622780800ull * 10000000ull;
  const auto info = GetEntryInfo("C:\\t.jpg");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->times.lastWrite, expected);
  // The creation time is only checked to be set.
  EXPECT_GT(info->times.creation, 0u);
  File file = File::Open("C:\\t.jpg", OpenMode::Read);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Times().value_or(FileTimes{}).lastWrite, expected);
}

TEST_F(FilesTest, CreateAndRemoveFolders) {
  EXPECT_EQ(CreateFolder("C:\\New"), 1);
  EXPECT_TRUE(c_.Exists("New"));
  // This fails because names match regardless of case, so new finds New.
  EXPECT_EQ(CreateFolder("C:\\new"), 0);   // exists already, in another case
  EXPECT_EQ(CreateFolder("C:\\a\\b"), 0);  // parent missing
  EXPECT_EQ(RemoveFolder("C:\\NEW"), 1);
  EXPECT_FALSE(c_.Exists("New"));
}

TEST_F(FilesTest, RenameEntry) {
  ASSERT_TRUE(c_.WriteFile("old.txt", "1"));
  ASSERT_TRUE(c_.WriteFile("taken.txt", "2"));
  ASSERT_TRUE(c_.MakeDir("Folder"));
  // RenameEntry refuses a target that already exists, and taken.txt keeps its contents.
  EXPECT_EQ(RenameEntry("C:\\old.txt", "C:\\taken.txt"), 0);  // never over another entry
  EXPECT_EQ(c_.ReadFile("taken.txt"), "2");
  // The source name and the target's folder are both matched regardless of case.
  EXPECT_EQ(RenameEntry("C:\\OLD.TXT", "C:\\folder\\moved.txt"), 1);
  EXPECT_EQ(c_.ReadFile("Folder\\moved.txt"), "1");
  // A change of letter case only renames to the new spelling.
  EXPECT_EQ(RenameEntry("C:\\Folder", "C:\\FOLDER"), 1);
  EXPECT_TRUE(c_.Exists("FOLDER\\moved.txt"));
  EXPECT_FALSE(c_.Exists("Folder"));
  EXPECT_EQ(RenameEntry("C:\\missing", "C:\\other"), 0);
}

TEST_F(FilesTest, DeleteFiles) {
  ASSERT_TRUE(c_.WriteFile("album.zel", "old"));
  ASSERT_TRUE(c_.MakeDir("dir"));
  // DeleteFile refuses a folder, and later it returns 0 for a file that is already gone.
  EXPECT_EQ(DeleteFile("C:\\dir"), 0);  // folders are not files
  EXPECT_EQ(DeleteFile("C:\\Album.zel"), 1);
  EXPECT_FALSE(c_.Exists("album.zel"));
  EXPECT_EQ(DeleteFile("C:\\album.zel"), 0);
}

}  // namespace
}  // namespace zel::platform
