// Searches over "dir\*.*"-style patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel::platform {
namespace {

TEST(WildcardTest, Matches) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // '*.' takes only names without a dot, so "readme" matches and "read.me" does not, while '*.*'
  // takes names with or without a dot.
  const Case cases[] = {
      {"*", "anything", true},
      {"*.*", "noextension", true},
      {"*.*", "a.b.c", true},
      {"*.jpg", "PIC.JPG", true},
      {"*.jpg", "pic.jpeg", false},
      {"*.jpg", "jpg", false},
      {"pic?.jpg", "pic1.jpg", true},
      {"pic?.jpg", "pic.jpg", false},
      {"p*c*.bmp", "photo_cat.bmp", true},
      {"*a", "banana", true},
      {"*.", "readme", true},
      {"*.", "read.me", false},
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      // '?' takes a whole double-byte character ("表" is 0x95 0x5C).
      {"?.jpg", "\x95\x5C.jpg", true},
      {"??.jpg", "\x95\x5C.jpg", false},
      // Only ASCII letters fold: full-width "ａ" (0x82 0x81) is not "ａ" in another case.
      {"\x82\x81", "\x82\x60", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

// Sorting makes the comparisons independent of the order in which the host lists a folder; the
// tests that check order read the entries directly.
std::vector<std::string> Names(const std::vector<EntryInfo>& entries) {
  std::vector<std::string> names;
  for (const EntryInfo& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The contents "1", "22" and "333" give each file a distinct size, which the size checks below
    // rely on.
    ASSERT_TRUE(c_.WriteFile("A\\One.JPG", "1"));
    ASSERT_TRUE(c_.WriteFile("A\\two.jpg", "22"));
    ASSERT_TRUE(c_.WriteFile("A\\three.bmp", "333"));
    ASSERT_TRUE(c_.MakeDir("A\\Sub"));
    ASSERT_TRUE(c_.WriteFile("top.txt", ""));
  }
  testkit::TempDrive c_{'C'};
};

TEST_F(SearchTest, AllEntriesWithDotsInAFolder) {
  // The folder is written "a" here but stored as "A"; the search still finds its entries.
  const auto entries = FindEntries("C:\\a\\*.*");
  EXPECT_EQ(Names(entries),
            (std::vector<std::string>{".", "..", "One.JPG", "Sub", "three.bmp", "two.jpg"}));
  // "." and ".." come first, like on Windows.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_EQ(entries[1].name, "..");
  // The '.' entry is reported as a folder with no other attribute bit set.
  EXPECT_EQ(entries[0].attributes, kAttrDirectory);
}

TEST_F(SearchTest, DriveRootHasNoDotEntries) {
  // Only the root's own entries are listed: nothing inside A appears.
  EXPECT_EQ(Names(FindEntries("C:\\*")), (std::vector<std::string>{"A", "top.txt"}));
}

TEST_F(SearchTest, PatternsIgnoreCaseAndReportEntries) {
  const auto jpegs = FindEntries("C:\\A\\*.jpg");
  EXPECT_EQ(Names(jpegs), (std::vector<std::string>{"One.JPG", "two.jpg"}));
  for (const EntryInfo& entry : jpegs) {
    // Plain files report only the archive attribute, and the sizes 1 and 2 are those of "1" and
    // "22".
    EXPECT_EQ(entry.attributes, kAttrArchive);
    EXPECT_EQ(entry.size, entry.name == "two.jpg" ? 2u : 1u);
  }
  EXPECT_EQ(Names(FindEntries("C:\\A\\t*")), (std::vector<std::string>{"three.bmp", "two.jpg"}));
  // Forward slashes count as separators, and '?' takes the single 'u' between S and B whatever its
  // case.
  EXPECT_EQ(Names(FindEntries("C:/A/S?B")), (std::vector<std::string>{"Sub"}));
}

TEST_F(SearchTest, NameWithoutWildcardsFindsTheStoredSpelling) {
  const auto entries = FindEntries("C:\\a\\ONE.jpg");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "One.JPG");
  // A folder's name without wildcards finds the folder itself, not its contents.
  EXPECT_EQ(Names(FindEntries("C:\\A\\Sub")), (std::vector<std::string>{"Sub"}));
}

TEST_F(SearchTest, NothingFoundIsEmpty) {
  EXPECT_TRUE(FindEntries("C:\\A\\*.png").empty());
  EXPECT_TRUE(FindEntries("C:\\missing\\*.*").empty());
  EXPECT_TRUE(FindEntries("C:\\A\\").empty());  // a folder name with '\' names no entry
  EXPECT_TRUE(FindEntries("C:\\A\\missing.jpg").empty());
}

}  // namespace
}  // namespace zel::platform
