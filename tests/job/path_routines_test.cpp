// Output naming and the path routines, with C: and D: mapped to temporary folders so that program
// paths such as C:\out\ run literally.
#include "job/path_routines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(MakeOutputPathTest, NamesAfterTheSettings) {
  struct Case {
    const char* directory;
    const char* base;
    std::uint32_t start;
    std::uint32_t savedCount;
    int format;
    const char* path;
  };
  const Case cases[] = {
      {"D:\\small\\", "OutGrp", 10, 2, kOutputFormatJpeg, "D:\\small\\OutGrp00012.jpg"},
      {"C:\\out\\", "OutGrp", 0, 0, kOutputFormatBmp, "C:\\out\\OutGrp00000.bmp"},
      {"C:\\out\\", "", 0, 0, kOutputFormatJpeg, "C:\\out\\00000.jpg"},
      {"C:\\out\\", "p", 7, 0, kOutputFormatJpeg, "C:\\out\\p00007.jpg"},
      {"C:\\out\\", "p", 123, 0, kOutputFormatJpeg, "C:\\out\\p00123.jpg"},
      // Five digits always: the number wraps at 100000.
      {"C:\\out\\", "p", 99999, 0, kOutputFormatJpeg, "C:\\out\\p99999.jpg"},
      {"C:\\out\\", "p", 99999, 1, kOutputFormatJpeg, "C:\\out\\p00000.jpg"},
      {"C:\\out\\", "p", 100000, 0, kOutputFormatJpeg, "C:\\out\\p00000.jpg"},
      {"C:\\out\\", "p", 123456, 0, kOutputFormatJpeg, "C:\\out\\p23456.jpg"},
      {"", "p", 0, 4294967295u, kOutputFormatJpeg, "p67295.jpg"},
  };
  for (const Case& c : cases) {
    JobSettings settings;
    settings.outputDirectory = c.directory;
    settings.baseFileName = c.base;
    settings.startNumber = c.start;
    settings.outputFormat = c.format;
    EXPECT_EQ(MakeOutputPath(settings, c.savedCount), c.path) << c.path;
  }
}

TEST(MakeOutputPathTest, LongResultIsCutToTheBuffer) {
  JobSettings settings;
  settings.outputDirectory = "C:\\" + std::string(250, 'd') + "\\";
  EXPECT_EQ(MakeOutputPath(settings, 0).size(), 259u);
  EXPECT_EQ(MakeOutputPath(settings, 0, 20), settings.outputDirectory.substr(0, 19));
  // A cut never leaves the first half of a double-byte character behind.
  settings.outputDirectory = "C:\\\x95\x5C";
  EXPECT_EQ(MakeOutputPath(settings, 0, 5), "C:\\");
}

TEST(PathExtensionTest, Examples) {
  struct Case {
    const char* path;
    const char* extension;
  };
  const Case cases[] = {
      {"C:\\dir\\pic.tar.zel", "zel"},
      {"C:\\a.b\\pic", ""},
      {".zel", "zel"},
      {"C:\\dir\\noext", ""},
      {"C:\\dir\\pic.", ""},
      {"album.ZEL", "ZEL"},
      {"", ""},
      {"C:\\\x95\x5C.jpg", "jpg"},  // "表" ends in 0x5C, which is no separator
  };
  for (const Case& c : cases) {
    const std::string path = c.path;
    const std::string_view extension = PathExtension(path);
    EXPECT_EQ(extension, c.extension) << c.path;
    // The answer is a position inside the given text.
    EXPECT_EQ(extension.data() + extension.size(), path.data() + path.size()) << c.path;
  }
}

class PathRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCurrent_ = platform::CurrentDirectory();
    ASSERT_TRUE(c_.MakeDir("photos"));
    ASSERT_EQ(platform::SetCurrentDirectory("C:\\photos"), 1);
  }
  void TearDown() override { platform::SetCurrentDirectory(savedCurrent_); }

  std::string savedCurrent_;
  testkit::TempDrive c_{'C'};
};

TEST_F(PathRoutinesTest, DirectoryOfPath) {
  EXPECT_EQ(DirectoryOfPath("C:\\photos\\trip.zel"), "C:\\photos\\");
  EXPECT_EQ(DirectoryOfPath("C:\\photos\\"), "C:\\photos\\");
  EXPECT_EQ(DirectoryOfPath("C:\\trip.zel"), "C:\\");
  EXPECT_EQ(DirectoryOfPath("trip.zel"), "C:\\photos\\");
  EXPECT_EQ(DirectoryOfPath("C:/x/../y/a.jpg"), "C:\\y\\");
  EXPECT_EQ(DirectoryOfPath("C:\\\x95\x5C\\a.jpg"), "C:\\\x95\x5C\\");
  EXPECT_EQ(DirectoryOfPath("C:\\" + std::string(300, 'a')), "");
}

TEST_F(PathRoutinesTest, ResolveLongPathGivesTheStoredSpelling) {
  ASSERT_TRUE(c_.WriteFile("Program Files\\photos\\Trip.zel", "x"));
  std::string out;
  std::size_t name = 0;
  EXPECT_EQ(ResolveLongPath("c:\\PROGRAM FILES\\Photos\\TRIP.ZEL", out, &name), 1);
  EXPECT_EQ(out, "c:\\Program Files\\photos\\Trip.zel");  // the drive stays as written
  EXPECT_EQ(out.substr(name), "Trip.zel");
  // Relative to the current folder, without the name position.
  ASSERT_EQ(platform::SetCurrentDirectory("C:\\program files"), 1);
  EXPECT_EQ(ResolveLongPath("PHOTOS\\trip.zel", out), 1);
  EXPECT_EQ(out, "C:\\Program Files\\photos\\Trip.zel");
}

TEST_F(PathRoutinesTest, ResolveLongPathKeepsWhatResolvedWhenAPartIsMissing) {
  ASSERT_TRUE(c_.MakeDir("Album"));
  std::string out = "stale";
  std::size_t name = 99;
  EXPECT_EQ(ResolveLongPath("C:\\ALBUM\\missing.zel", out, &name), 0);
  EXPECT_EQ(out, "C:\\Album\\");
  EXPECT_EQ(name, out.size());
  EXPECT_EQ(ResolveLongPath("C:\\none\\x\\y.zel", out), 0);
  EXPECT_EQ(out, "C:\\");
  EXPECT_EQ(ResolveLongPath("Q:\\x.zel", out), 0);  // no such drive
  EXPECT_EQ(ResolveLongPath("C:\\" + std::string(300, 'a'), out), 0);
  EXPECT_EQ(out, "");
}

TEST_F(PathRoutinesTest, IsExistingDirectory) {
  ASSERT_TRUE(c_.WriteFile("dir\\file.jpg", "x"));
  ASSERT_TRUE(c_.MakeDir("locked"));
  fs::permissions(c_.HostPath("locked"), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(IsExistingDirectory("C:\\dir"), 1);
  EXPECT_EQ(IsExistingDirectory("C:\\dir\\"), 1);
  EXPECT_EQ(IsExistingDirectory("C:\\DIR"), 1);
  EXPECT_EQ(IsExistingDirectory("C:\\locked\\"), 1);  // read-only folders are folders too
  EXPECT_EQ(IsExistingDirectory("C:\\dir\\file.jpg"), 0);
  EXPECT_EQ(IsExistingDirectory("C:\\missing\\"), 0);
  EXPECT_EQ(IsExistingDirectory("C:\\"), 1);
  EXPECT_EQ(IsExistingDirectory(""), 0);
}

TEST_F(PathRoutinesTest, PathExists) {
  ASSERT_TRUE(c_.WriteFile("out\\OutGrp00000.jpg", "x"));
  EXPECT_EQ(PathExists("C:\\out\\OutGrp00000.jpg"), 1);
  EXPECT_EQ(PathExists("C:\\OUT\\outgrp00000.JPG"), 1);
  EXPECT_EQ(PathExists("C:\\out"), 1);
  EXPECT_EQ(PathExists("C:\\out\\OutGrp00001.jpg"), 0);
  EXPECT_EQ(PathExists("Q:\\out"), 0);
}

TEST_F(PathRoutinesTest, CreateDirectoryChainMakesOnlyPartsFollowedByASeparator) {
  EXPECT_EQ(CreateDirectoryChain("C:\\out\\new\\"), 1);
  EXPECT_TRUE(fs::is_directory(c_.HostPath("out\\new")));

  EXPECT_EQ(CreateDirectoryChain("C:\\a\\b\\file.jpg"), 1);
  EXPECT_TRUE(fs::is_directory(c_.HostPath("a\\b")));
  EXPECT_FALSE(c_.Exists("a\\b\\file.jpg"));

  // Existing folders, found in any letter case, are not made again.
  EXPECT_EQ(CreateDirectoryChain("C:\\OUT\\NEW\\more\\"), 1);
  EXPECT_TRUE(fs::is_directory(c_.HostPath("out\\new\\more")));
  EXPECT_FALSE(c_.Exists("OUT"));
  EXPECT_EQ(CreateDirectoryChain("C:\\out\\new\\"), 1);
}

TEST_F(PathRoutinesTest, CreateDirectoryChainStopsAtTheFirstFailure) {
  // A file stands where a folder should be.
  ASSERT_TRUE(c_.WriteFile("keep\\blocker", "x"));
  EXPECT_EQ(CreateDirectoryChain("C:\\keep\\blocker\\x\\"), 0);
  EXPECT_FALSE(c_.Exists("keep\\blocker\\x"));

  // Folders made before the failing one stay: here the second name has no host form.
  EXPECT_EQ(CreateDirectoryChain("C:\\fresh\\\x85\x40\\x\\"), 0);
  EXPECT_TRUE(fs::is_directory(c_.HostPath("fresh")));

  // 90 half-width katakana fit in a program path but are 270 bytes in UTF-8, too long for a
  // host name.
  std::string longName;
  for (int i = 0; i < 90; ++i) longName += '\xB1';
  EXPECT_EQ(CreateDirectoryChain("C:\\fresh2\\" + longName + "\\"), 0);
  EXPECT_TRUE(fs::is_directory(c_.HostPath("fresh2")));

  EXPECT_EQ(CreateDirectoryChain("Q:\\x\\"), 0);
  EXPECT_EQ(CreateDirectoryChain("C:\\" + std::string(300, 'a') + "\\"), 0);
}

}  // namespace
}  // namespace zel
