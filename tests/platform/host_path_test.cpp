// Program paths meet the host file system: drive mapping, letter case, names without a CP932
// form and names that CP932 folds together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/typed_spelling.h"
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

  ASSERT_TRUE(std::ofstream(c_.Root() + "/dir/한국.txt").good());

  EXPECT_FALSE(ProgramPathOf(hangul).has_value());
  EXPECT_FALSE(ProgramPathOf(yen).has_value());
  std::vector<std::string> unnamable;
  const auto entries = FindEntries("C:\\dir\\*.jpg", &unnamable);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "ok.jpg");
  // Those the pattern would have matched are told, so that a caller can say what it left out.
  EXPECT_EQ(unnamable, (std::vector<std::string>{"a¥b.jpg", "한국.jpg"}));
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

// Names spelled on disk with either character of a pair that CP932 folds into one code are
// found by their program path, which cannot tell the two apart.
TEST_F(HostPathTest, FoldedNamesAreFoundAsSpelledOnDisk) {
  const char* const spellings[] = {
      "冬〜春.jpg", "冬～春.jpg",  // U+301C, U+FF5E
      "a‖b.jpg",    "a∥b.jpg",     // U+2016, U+2225
      "a−b.jpg",    "a－b.jpg",    // U+2212, U+FF0D
      "a—b.jpg",    "a―b.jpg",     // U+2014, U+2015
      "¢£¬.jpg",    "￠￡￢.jpg", "A‾B.jpg", "A~B.jpg",
  };
  int folder = 0;
  for (const char* onDisk : spellings) {
    SCOPED_TRACE(onDisk);
    const std::string hostFolder = c_.Root() + "/f" + std::to_string(++folder);
    ASSERT_TRUE(std::filesystem::create_directory(hostFolder));
    ASSERT_TRUE(std::ofstream(hostFolder + "/" + onDisk).good());
    // In another letter case too, as Windows finds it.
    std::string programPath = "C:\\F" + std::to_string(folder) + "\\" + Utf8ToCp932(onDisk).value();
    programPath.back() = 'G';
    EXPECT_EQ(HostPathOf(programPath), hostFolder + "/" + onDisk);
    EXPECT_NE(GetAttributes(programPath), kInvalidAttributes);
    EXPECT_TRUE(File::Open(programPath, OpenMode::Read).IsOpen());
  }
}

TEST_F(HostPathTest, ConvertedSpellingWinsWhenBothAreOnDisk) {
  for (const char* name : {"冬〜春.jpg", "冬～春.jpg"}) {
    ASSERT_TRUE(std::ofstream(c_.Root() + "/" + name).good());
  }
  EXPECT_EQ(HostPathOf(Utf8ToCp932("C:\\冬〜春.jpg").value()), c_.Root() + "/冬～春.jpg");
  // Without the exact spelling, the smallest by bytes: U+301C (E3 80 9C) before U+FF5E.
  for (const char* name : {"秋〜冬.JPG", "秋～冬.jpg"}) {
    ASSERT_TRUE(std::ofstream(c_.Root() + "/" + name).good());
  }
  EXPECT_EQ(HostPathOf(Utf8ToCp932("C:\\秋～冬.Jpg").value()), c_.Root() + "/秋〜冬.JPG");
}

// CP932 has two codes for some characters (0xED40 and 0xFA5C are both 纊, 0x8790 and 0x81E0
// both ≒); a name read from an album may use either, whatever the disk's name converts to.
TEST_F(HostPathTest, EitherCodeOfADuplicateFindsTheName) {
  ASSERT_TRUE(std::ofstream(c_.Root() + "/Photo纊≒.jpg").good());
  for (const char* programPath :
       {"C:\\photo\xED\x40\x87\x90.jpg", "C:\\PHOTO\xFA\x5C\x81\xE0.jpg"}) {
    EXPECT_EQ(HostPathOf(programPath), c_.Root() + "/Photo纊≒.jpg") << programPath;
  }
}

// What a person typed keeps its spelling: the entries the program makes under a typed name are
// spelled as typed, and where both spellings exist the typed one is found. The memory of typed
// spellings lasts as long as the process, so these names are used by no other test.
TEST_F(HostPathTest, TypedNamesAreMadeAndFoundAsTyped) {
  const std::string folder = TypedTextToCp932("C:\\旅行〜2023").value();
  EXPECT_EQ(folder, Utf8ToCp932("C:\\旅行～2023").value());
  ASSERT_EQ(CreateFolder(folder), 1);
  EXPECT_TRUE(std::filesystem::is_directory(c_.Root() + "/旅行〜2023"));
  EXPECT_FALSE(std::filesystem::exists(c_.Root() + "/旅行～2023"));
  // A name typed as a host path, in a folder typed before.
  const std::string file = TypedTextToCp932(c_.Root() + "/旅行〜2023/a‖b−c.txt").value();
  File created = File::Open(FullPath(file).value(), OpenMode::Create);
  ASSERT_TRUE(created.IsOpen());
  EXPECT_TRUE(std::filesystem::exists(c_.Root() + "/旅行〜2023/a‖b−c.txt"));

  ASSERT_TRUE(std::filesystem::create_directory(c_.Root() + "/両方～"));
  ASSERT_TRUE(std::filesystem::create_directory(c_.Root() + "/両方〜"));
  EXPECT_EQ(HostPathOf(TypedTextToCp932("C:\\両方〜").value()), c_.Root() + "/両方〜");

  // Renamed to its own name typed in the other spelling, an entry takes that spelling.
  ASSERT_TRUE(std::filesystem::create_directory(c_.Root() + "/改名～"));
  ASSERT_EQ(RenameEntry(Utf8ToCp932("C:\\改名～").value(), TypedTextToCp932("C:\\改名〜").value()),
            1);
  EXPECT_TRUE(std::filesystem::is_directory(c_.Root() + "/改名〜"));
  EXPECT_FALSE(std::filesystem::exists(c_.Root() + "/改名～"));
}

// A name typed for something to write is found only as spelled: the first name of the path that
// is on disk in other letter case alone is told, as the disk spells it. Characters CP932 folds
// together are no other spelling.
TEST_F(HostPathTest, OtherCaseOnDiskFindsTheFirstNameThereOnlyInOtherCase) {
  ASSERT_TRUE(c_.WriteFile("Photos\\Trip.zel", "x"));
  ASSERT_TRUE(c_.WriteFile("both\\a.txt", "lower"));
  ASSERT_TRUE(c_.WriteFile("both\\A.TXT", "upper"));
  ASSERT_TRUE(std::filesystem::create_directory(c_.Root() + "/波〜線"));
  const struct {
    std::string typed;
    std::optional<std::string> onDisk;
  } cases[] = {
      {"C:\\Photos\\Trip.zel", std::nullopt},
      {"C:\\Photos\\new\\x.jpg", std::nullopt},
      {"C:\\Photos\\TRIP.zel", "C:\\Photos\\Trip.zel"},
      {"C:\\photos\\Trip.zel", "C:\\Photos"},
      {"C:/PHOTOS/", "C:\\Photos"},
      {"C:\\both\\A.TXT", std::nullopt},
      {"C:\\both\\a.TXT", "C:\\both\\A.TXT"},
      {Utf8ToCp932("C:\\波～線\\new.jpg").value(), std::nullopt},
      {"E:\\unmapped.jpg", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OtherCaseOnDisk(c.typed), c.onDisk) << c.typed;
  }
}

}  // namespace
}  // namespace zel::platform
