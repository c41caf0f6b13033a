// The path routines that ask the file system, with C: mapped to a temporary folder so that
// program paths such as C:\out\ run literally.
#include "platform/path_routines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/testkit/temp_drive.h"

namespace zel::platform {
namespace {

namespace fs = std::filesystem;

// C:\photos is the current directory.
class PathRoutinesTest : public ::testing::Test {
 protected:
  testkit::TempDrive c_{'C'};
  testkit::CurrentFolder current_{c_, "photos"};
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
  ASSERT_EQ(SetCurrentDirectory("C:\\program files"), 1);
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

TEST_F(PathRoutinesTest, FoldersEndingInASecondByteOfSeparatorValue) {
  // 表 (0x95 0x5C) and ソ (0x83 0x5C): a folder named so is not a path ending with a separator.
  const std::string hyou = "\x95\x5C";
  const std::string so = "\x83\x5C";
  EXPECT_EQ(CreateDirectoryChain("C:\\" + hyou + "\\" + so + "\\"), 1);
  EXPECT_TRUE(fs::is_directory(c_.HostPath(hyou + "\\" + so)));
  EXPECT_EQ(IsExistingDirectory("C:\\" + hyou), 1);
  EXPECT_EQ(IsExistingDirectory("C:\\" + hyou + "\\" + so), 1);
  EXPECT_EQ(DirectoryOfPath("C:\\" + hyou), "C:\\");
  EXPECT_EQ(DirectoryOfPath("C:\\" + hyou + "\\a.jpg"), "C:\\" + hyou + "\\");

  ASSERT_TRUE(c_.WriteFile(hyou + "\\" + so + "\\Pic.jpg", "x"));
  std::string out;
  std::size_t name = 0;
  EXPECT_EQ(ResolveLongPath("C:\\" + hyou + "\\" + so + "\\PIC.JPG", out, &name), 1);
  EXPECT_EQ(out, "C:\\" + hyou + "\\" + so + "\\Pic.jpg");
  EXPECT_EQ(out.substr(name), "Pic.jpg");
  EXPECT_EQ(PathExists("C:\\" + hyou + "\\" + so + "\\pic.jpg"), 1);
}

TEST_F(PathRoutinesTest, EnumerateFolderCountsWhatTheFunctionAccepts) {
  c_.WriteFile("dir\\a.spi", std::string("x"));
  c_.WriteFile("dir\\B.SPI", std::string("x"));
  c_.WriteFile("dir\\c.txt", std::string("x"));
  const std::string pattern = c_.ProgramPath("dir\\*.spi");
  EXPECT_EQ(EnumerateFolder(pattern), 2);
  std::vector<std::string> seen;
  EXPECT_EQ(EnumerateFolder(pattern,
                            [&](std::string_view folder, const EntryInfo& entry, std::uint32_t) {
                              seen.push_back(std::string(folder) + entry.name);
                              return entry.name == "a.spi" ? 1 : 0;
                            }),
            1);
  EXPECT_EQ((std::set<std::string>(seen.begin(), seen.end())),
            (std::set<std::string>{c_.ProgramPath("dir\\a.spi"), c_.ProgramPath("dir\\B.SPI")}));
  // Without a folder, the current one (C:\photos) is searched.
  c_.WriteFile("photos\\x.spi", std::string("x"));
  seen.clear();
  EXPECT_EQ(EnumerateFolder("*.spi",
                            [&](std::string_view folder, const EntryInfo& entry, std::uint32_t) {
                              seen.push_back(std::string(folder) + entry.name);
                              return 1;
                            }),
            1);
  EXPECT_EQ(seen, std::vector<std::string>{"C:\\photos\\x.spi"});
}

}  // namespace
}  // namespace zel::platform
