// Program paths meet the host file system: drive mapping, letter case and names without a CP932
// form.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel::platform {
namespace {

class HostPathTest : public ::testing::Test {
 protected:
  testkit::TempDrive c_{'C'};
};

TEST_F(HostPathTest, ExactPathsMapBelowTheDriveRoot) {
  ASSERT_TRUE(c_.WriteFile("Photos\\Trip.zel", "x"));
  EXPECT_EQ(HostPathOf("C:\\Photos\\Trip.zel"), c_.Root() + "/Photos/Trip.zel");
  EXPECT_EQ(HostPathOf("C:\\"), c_.Root());
  EXPECT_EQ(HostPathOf("c:/Photos/"), c_.Root() + "/Photos");
}

TEST_F(HostPathTest, ComponentsMatchIgnoringLetterCase) {
  ASSERT_TRUE(c_.WriteFile("Photos\\Trip.zel", "x"));
  EXPECT_EQ(HostPathOf("C:\\PHOTOS\\trip.ZEL"), c_.Root() + "/Photos/Trip.zel");
  EXPECT_EQ(StoredName("C:\\photos\\TRIP.zel"), "Trip.zel");
  EXPECT_EQ(StoredName("C:\\PHOTOS"), "Photos");
  EXPECT_EQ(GetAttributes("c:\\photos\\trip.zel") & kAttrDirectory, 0u);
  EXPECT_EQ(GetAttributes("C:\\pHoToS"), kAttrDirectory);
}

TEST_F(HostPathTest, ExactSpellingWinsOverAnotherCase) {
  ASSERT_TRUE(c_.WriteFile("a.txt", "lower"));
  ASSERT_TRUE(c_.WriteFile("A.TXT", "upper"));
  EXPECT_EQ(HostPathOf("C:\\A.TXT"), c_.Root() + "/A.TXT");
  EXPECT_EQ(HostPathOf("C:\\a.txt"), c_.Root() + "/a.txt");
}

TEST_F(HostPathTest, MissingTrailingComponentsKeepTheirSpelling) {
  ASSERT_TRUE(c_.MakeDir("Out"));
  // The existing folder is found in its stored case; the new names stay as typed.
  EXPECT_EQ(HostPathOf("C:\\OUT\\New\\File.JPG"), c_.Root() + "/Out/New/File.JPG");
  EXPECT_FALSE(StoredName("C:\\OUT\\New").has_value());
}

TEST_F(HostPathTest, MissingDriveFailsCleanly) {
  UnmapDrive('Q');
  EXPECT_FALSE(HostPathOf("Q:\\a.jpg").has_value());
  EXPECT_EQ(GetAttributes("Q:\\a.jpg"), kInvalidAttributes);
  EXPECT_FALSE(File::Open("Q:\\a.jpg", OpenMode::Create).IsOpen());
  EXPECT_TRUE(FindEntries("Q:\\*.*").empty());
  EXPECT_EQ(CreateFolder("Q:\\new"), 0);
  EXPECT_EQ(GetDriveType("Q:\\"), DriveType::NoRootDir);
}

TEST_F(HostPathTest, ProgramPathOfTakesTheLongestRoot) {
  testkit::TempDrive inner('E');
  // E: maps a folder that also lies below Z: ("/"); E: covers more of the path.
  EXPECT_EQ(ProgramPathOf(inner.Root() + "/a/b.jpg"), "E:\\a\\b.jpg");
  EXPECT_EQ(ProgramPathOf(c_.Root() + "/x/./y/../z/"), "C:\\x\\z\\");
  // A sibling whose name starts like the root is not inside it.
  EXPECT_EQ(ProgramPathOf(c_.Root() + "x/y").value_or("").substr(0, 3), "Z:\\");
}

TEST_F(HostPathTest, JapaneseNamesRoundTrip) {
  // A kanji folder and a file named in half-width katakana; "表" has 0x5C as its second byte in
  // CP932, which must not split the name.
  const std::string folderUtf8 = "写真";
  const std::string fileUtf8 = "ｼｬｼﾝ表.jpg";
  const std::string folder = Utf8ToCp932(folderUtf8).value_or("");
  const std::string file = Utf8ToCp932(fileUtf8).value_or("");
  ASSERT_EQ(file, "\xBC\xAC\xBC\xDD\x95\x5C.jpg");
  ASSERT_TRUE(c_.WriteFile(folder + "\\" + file, "pixels"));

  const std::string programPath = "C:\\" + folder + "\\" + file;
  EXPECT_EQ(HostPathOf(programPath), c_.Root() + "/" + folderUtf8 + "/" + fileUtf8);
  EXPECT_EQ(ProgramPathOf(c_.Root() + "/" + folderUtf8 + "/" + fileUtf8), programPath);
  EXPECT_EQ(StoredName(programPath), file);
  auto bytes = ReadWholeFile(programPath, 100);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "pixels");
  const auto entries = FindEntries("C:\\" + folder + "\\*.JPG");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, file);
}

TEST_F(HostPathTest, NameWithoutProgramFormIsSkippedAndDoesNotResolve) {
  ASSERT_TRUE(c_.WriteFile("dir\\ok.jpg", "x"));
  // Hangul has no CP932 form; the testkit takes CP932 names, so this file is made directly.
  const std::string hangul = c_.Root() + "/dir/한국.jpg";
  ASSERT_TRUE(std::ofstream(hangul).good());
  // "¥" becomes 0x5C in CP932, the byte of '\': in a program path it would read as a separator.
  const std::string yen = c_.Root() + "/dir/a¥b.jpg";
  ASSERT_TRUE(std::ofstream(yen).good());

  EXPECT_FALSE(ProgramPathOf(hangul).has_value());
  EXPECT_FALSE(ProgramPathOf(yen).has_value());
  const auto entries = FindEntries("C:\\dir\\*.jpg");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "ok.jpg");
  // A folder holding it still lists and maps the rest.
  EXPECT_EQ(ProgramPathOf(c_.Root() + "/dir/ok.jpg"), "C:\\dir\\ok.jpg");
}

TEST_F(HostPathTest, ProgramTextWithoutUtf8FormFails) {
  // 0x85 0x40 is an unassigned CP932 code; a lone lead byte ends the text early.
  EXPECT_FALSE(HostPathOf("C:\\\x85\x40.jpg").has_value());
  EXPECT_FALSE(HostPathOf("C:\\a\x81").has_value());
  EXPECT_FALSE(File::Open("C:\\\x85\x40.jpg", OpenMode::Create).IsOpen());
  EXPECT_EQ(GetAttributes("C:\\\x85\x40.jpg"), kInvalidAttributes);
}

}  // namespace
}  // namespace zel::platform
