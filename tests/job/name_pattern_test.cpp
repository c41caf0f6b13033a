// Output names from a pattern, in code page 932: a two-byte character is never taken for the
// separator, brace or forbidden character its second byte equals.
#include "job/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "job/output_path.h"

namespace zel {
namespace {

// "表" and "ソ" end in the byte of '\', "ポ" in that of '|', "ボ" in that of '{'.
const std::string kHyo = "\x95\x5C", kSo = "\x83\x5C", kPo = "\x83\x7C", kBo = "\x83\x7B";

TEST(NamePatternTest, NamesFromFields) {
  const struct {
    std::string pattern, source, caption, name;
    std::uint32_t number;
  } cases[] = {
      {"{name}_web", "C:\\A\\DSC_0001.JPG", "", "DSC_0001_web", 0},
      {"{name}", "C:\\A\\photo.v2.jpg", "", "photo.v2", 0},
      {"{name}", "C:\\A\\.hidden", "", ".hidden", 0},
      {"{name}", "C:\\A\\noext", "", "noext", 0},
      {"{name}", "C:\\" + kHyo + "\\" + kSo + ".jpg", "", kSo, 0},
      {"{n}", "", "", "7", 7},
      {"{n:5}", "", "", "00042", 42},
      {"{n:2}", "", "", "123", 123},
      {"{caption}-{n}", "", "a/b\\c:d*e?f\"g<h>i|j\tk", "a_b_c_d_e_f_g_h_i_j_k-1", 1},
      {"{caption}-", "", kHyo + kPo + kBo, kHyo + kPo + kBo + "-", 0},
      {kHyo + kPo + kBo + "{n}", "", "", kHyo + kPo + kBo + "3", 3},
  };
  for (const auto& c : cases) {
    const auto parsed = NamePattern::Parse(c.pattern);
    const auto* pattern = std::get_if<NamePattern>(&parsed);
    ASSERT_NE(pattern, nullptr) << c.pattern;
    EXPECT_EQ(pattern->NameFor(c.source, c.number, c.caption), c.name) << c.pattern;
  }
}

TEST(NamePatternTest, BadPatternsSayWhy) {
  const struct {
    std::string pattern;
    PatternProblem problem;
    std::string detail;
  } cases[] = {
      {"", PatternProblem::kEmpty, ""},
      {"{Name}", PatternProblem::kUnknownField, "{Name}"},
      {"{}", PatternProblem::kUnknownField, "{}"},
      {"{n:}", PatternProblem::kBadWidth, "{n:}"},
      {"{n:11}", PatternProblem::kBadWidth, "{n:11}"},
      {"{n:-1}", PatternProblem::kBadWidth, "{n:-1}"},
      {"{name", PatternProblem::kUnclosedBrace, ""},
      {"{na{n}", PatternProblem::kUnclosedBrace, ""},
      {"x}", PatternProblem::kStrayCloseBrace, ""},
      {"a\\b", PatternProblem::kSeparator, ""},
      {"a/b", PatternProblem::kSeparator, ""},
      {"..{n}", PatternProblem::kDotDot, ""},
      {"a|b", PatternProblem::kForbiddenCharacter, "|"},
      {"a\nb", PatternProblem::kForbiddenCharacter, "\n"},
      {"{caption}", PatternProblem::kOnlyCaption, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = NamePattern::Parse(c.pattern);
    const auto* error = std::get_if<PatternError>(&parsed);
    ASSERT_NE(error, nullptr) << c.pattern;
    EXPECT_EQ(error->problem, c.problem) << c.pattern;
    EXPECT_EQ(error->detail, c.detail) << c.pattern;
  }
}

TEST(OutputNameClashesTest, NamesOneFileTwiceOrNoneAreFound) {
  JobSettings settings;
  settings.outputDirectory = "C:\\out\\";
  settings.outputFormat = OutputFormat::kJpeg;
  settings.outputFileNames = {"a", "B", "c", "", "b", "A" + kHyo, "a" + kHyo};
  const std::vector<NameClash> clashes = OutputNameClashes(settings);
  ASSERT_EQ(clashes.size(), 3u);
  EXPECT_EQ(clashes[0].items, (std::vector<std::uint32_t>{1, 4}));
  EXPECT_EQ(clashes[0].name, "B.jpg");
  EXPECT_EQ(clashes[1].items, (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(clashes[1].name, "");
  // A letter beside a two-byte character still folds.
  EXPECT_EQ(clashes[2].items, (std::vector<std::uint32_t>{5, 6}));

  // Letter case folds only in single-byte characters: "ア" is 0x83 0x41, "ヂ" 0x83 0x61.
  settings.outputFileNames = {"\x83\x41", "\x83\x61"};
  EXPECT_TRUE(OutputNameClashes(settings).empty());
  // A path that would pass the limit is refused, not cut to a name without its extension; one
  // that just fits is written.
  const std::size_t room = platform::kMaxPath - 1 - settings.outputDirectory.size() - 4;
  settings.outputFileNames = {std::string(room, 'x'), std::string(room + 1, 'y')};
  const std::vector<NameClash> tooLong = OutputNameClashes(settings);
  ASSERT_EQ(tooLong.size(), 1u);
  EXPECT_EQ(tooLong[0].items, (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(tooLong[0].tooLong);
}

}  // namespace
}  // namespace zel
