// Full-path resolution: the Windows rules on program paths, and host paths through the drive table.
#include <gtest/gtest.h>

#include <string>

#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel::platform {
namespace {

// Puts the current directory on C:\work\here (a temporary drive) and D: on a second drive.
class FullPathTest : public ::testing::Test {
 protected:
  testkit::TempDrive c_{'C'};
  testkit::TempDrive d_{'D'};
  testkit::CurrentFolder current_{c_, "work\\here"};
};

TEST_F(FullPathTest, CurrentDirectoryEndsWithSeparator) {
  EXPECT_EQ(CurrentDirectory(), "C:\\work\\here\\");
}

TEST_F(FullPathTest, FollowsTheWindowsRules) {
  struct Case {
    const char* given;
    const char* full;
  };
  const Case cases[] = {
      // drive-absolute, as written
      {"C:\\photos\\trip.zel", "C:\\photos\\trip.zel"},
      {"c:\\Photos\\", "c:\\Photos\\"},
      {"C:\\", "C:\\"},
      // drive-relative: the current folder on the current drive, the root on another
      {"C:pic.jpg", "C:\\work\\here\\pic.jpg"},
      {"C:", "C:\\work\\here"},
      {"D:pic.jpg", "D:\\pic.jpg"},
      // rooted: the current drive's root
      {"\\x\\y.jpg", "C:\\x\\y.jpg"},
      // relative
      {"a.jpg", "C:\\work\\here\\a.jpg"},
      {"sub\\", "C:\\work\\here\\sub\\"},
      {".", "C:\\work\\here"},
      {".\\a.jpg", "C:\\work\\here\\a.jpg"},
      // "." and ".."
      {"..\\b.jpg", "C:\\work\\b.jpg"},
      {"..\\..\\..\\..\\b.jpg", "C:\\b.jpg"},
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:\\a\\b\\..", "C:\\a"},
      {"C:\\a\\\\b", "C:\\a\\b"},
      // '/' as a separator
      {"C:/a/b.jpg", "C:\\a\\b.jpg"},
      {"sub/x/../y", "C:\\work\\here\\sub\\y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullPath(c.given).value_or("<none>"), c.full) << c.given;
  }
}

TEST_F(FullPathTest, SecondByteOfADoubleByteCharacterIsNoSeparator) {
  // "表" is 0x95 0x5C and "ソ" is 0x83 0x5C in CP932.
  EXPECT_EQ(FullPath("C:\\\x95\x5C\\..\\\x83\x5C.jpg"), "C:\\\x83\x5C.jpg");
  EXPECT_EQ(FullPath("C:\\\x95\x5C\\x\\.."), "C:\\\x95\x5C");
}

TEST_F(FullPathTest, HostPathBeginningWithSlashGoesThroughTheDriveTable) {
  // The longest matching root wins over Z:, which maps "/".
  EXPECT_EQ(FullPath(c_.Root() + "/photos/../out/"), "C:\\out\\");
  EXPECT_EQ(FullPath(c_.Root()), "C:\\");
  EXPECT_EQ(FullPath(d_.Root() + "/a.jpg"), "D:\\a.jpg");
  EXPECT_EQ(FullPath("/usr/share"), "Z:\\usr\\share");
}

TEST_F(FullPathTest, HostPathWithoutADriveFails) {
  const auto z = DriveRoot('Z');
  UnmapDrive('Z');
  EXPECT_FALSE(FullPath("/usr/share").has_value());
  EXPECT_FALSE(ProgramPathOf("/usr/share").has_value());
  if (z) {
    EXPECT_EQ(MapDrive('Z', *z), 1);
  }
}

TEST_F(FullPathTest, OverLongPathFails) {
  // 259 bytes fit, with the terminating zero, in the 260-byte buffer; 260 do not.
  const std::string fits = "C:\\" + std::string(256, 'a');
  ASSERT_EQ(fits.size(), 259u);
  EXPECT_EQ(FullPath(fits), fits);
  EXPECT_FALSE(FullPath(fits + "b").has_value());
  // Relative text that becomes too long only once the current folder is in front of it.
  EXPECT_FALSE(FullPath(std::string(250, 'a')).has_value());
  // ".." can make a long text short enough.
  EXPECT_EQ(FullPath("C:\\" + std::string(300, 'a') + "\\..\\b"), "C:\\b");
}

TEST_F(FullPathTest, UnusableInputFails) {
  EXPECT_FALSE(FullPath("").has_value());
  EXPECT_FALSE(FullPath("\\\\server\\share\\x").has_value());
  EXPECT_FALSE(FullPath(std::string("C:\\a\0b", 6)).has_value());
  // A host path whose text has no UTF-8 form: a lone lead byte.
  EXPECT_FALSE(FullPath("/tmp/\x81").has_value());
}

TEST_F(FullPathTest, SetCurrentDirectoryNeedsAnExistingFolder) {
  ASSERT_TRUE(c_.WriteFile("work\\file.txt", "x"));
  EXPECT_EQ(SetCurrentDirectory("C:\\missing"), 0);
  EXPECT_EQ(SetCurrentDirectory("C:\\work\\file.txt"), 0);
  EXPECT_EQ(SetCurrentDirectory("Q:\\"), 0);
  EXPECT_EQ(CurrentDirectory(), "C:\\work\\here\\");
  EXPECT_EQ(SetCurrentDirectory(".."), 1);
  EXPECT_EQ(CurrentDirectory(), "C:\\work\\");
  EXPECT_EQ(SetCurrentDirectory("D:\\"), 1);
  EXPECT_EQ(CurrentDirectory(), "D:\\");
  EXPECT_EQ(FullPath("C:x"), "C:\\x");
}

}  // namespace
}  // namespace zel::platform
