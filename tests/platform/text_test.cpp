// CP932 text: conversions both ways, and what has no form or shares one.
#include <gtest/gtest.h>

#include <string>

#include "platform/host.h"

namespace zel::platform {
namespace {

TEST(TextTest, JapaneseTextRoundTrips) {
  struct Case {
    const char* utf8;
    const char* cp932;
  };
  const Case cases[] = {
      {"trip.zel", "trip.zel"},
      {"写真", "\x8E\xCA\x90\x5E"},
      {"ｼｬｼﾝ", "\xBC\xAC\xBC\xDD"},               // half-width katakana, one byte each
      {"ｱﾙﾊﾞﾑ.zel", "\xB1\xD9\xCA\xDE\xD1.zel"},  // with a half-width voiced mark
      {"表ソ能", "\x95\x5C\x83\x5C\x94\x5C"},     // second bytes equal to '\'
      {"縦横比保存", "\x8F\x63\x89\xA1\x94\xE4\x95\xDB\x91\xB6"},
      {"Ｘ％", "\x82\x77\x81\x93"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
  }
}

TEST(TextTest, TextWithoutAFormFailsStrictly) {
  EXPECT_FALSE(Utf8ToCp932("한국").has_value());
  EXPECT_FALSE(Utf8ToCp932("\xFF").has_value());
  EXPECT_FALSE(Cp932ToUtf8("\x85\x40").has_value());  // unassigned
  EXPECT_FALSE(Cp932ToUtf8("ab\x81").has_value());    // a lead byte without its second byte
  EXPECT_EQ(Utf8ToCp932(""), "");
}

TEST(TextTest, LossyConversionReplacesWhatHasNoForm) {
  EXPECT_EQ(Utf8ToCp932Lossy("a한b"), "a?b");
  EXPECT_EQ(Utf8ToCp932Lossy("写\xFF真"), "\x8E\xCA?\x90\x5E");
  EXPECT_EQ(Utf8ToCp932Lossy("a\U000E0041b\U000E0042"), "a?b?");  // tag characters
  EXPECT_EQ(Cp932ToUtf8Lossy("a\x85\x40z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Cp932ToUtf8Lossy("ab\x81"), "ab\xEF\xBF\xBD");
}

// Every pair of characters that the conversion to CP932 folds into one code: both spellings give
// that code, which converts back to the second spelling.
TEST(TextTest, FoldedCharactersShareOneCode) {
  struct Case {
    const char* typed;
    const char* converted;
    const char* cp932;
  };
  const Case cases[] = {
      {"〜", "～", "\x81\x60"},  // U+301C, U+FF5E
      {"‖", "∥", "\x81\x61"},    // U+2016, U+2225
      {"−", "－", "\x81\x7C"},   // U+2212, U+FF0D
      {"—", "―", "\x81\x5C"},    // U+2014, U+2015
      {"¢", "￠", "\x81\x91"},  {"£", "￡", "\x81\x92"}, {"¬", "￢", "\x81\xCA"},
      {"‾", "~", "~"},          {"¥", "\\", "\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.typed), c.cp932) << c.typed;
    EXPECT_EQ(Utf8ToCp932(c.converted), c.cp932) << c.converted;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.converted) << c.typed;
  }
}

TEST(TextTest, FirstCharacterWithoutAForm) {
  struct Case {
    const char* utf8;
    const char* character;  // nullptr when the whole text converts
    bool isUtf8;
  };
  const Case cases[] = {
      {"/tmp/旅行〜2023", nullptr, true},
      {"", nullptr, true},
      {"/tmp/café/ü", "é", true},
      {"写真😀.jpg", "😀", true},
      {"서울", "서", true},
      // Tag characters, which iconv would drop without a word.
      {"a\U000E0041.jpg", "\U000E0041", true},
      {"caf\xE9.jpg", "\xE9", false},  // Latin-1, not UTF-8
      {"a\xFF", "\xFF", false},
  };
  for (const Case& c : cases) {
    const auto found = FirstCharacterWithoutCp932Form(c.utf8);
    EXPECT_EQ(found.has_value(), c.character != nullptr) << c.utf8;
    EXPECT_EQ(Utf8ToCp932(c.utf8).has_value(), c.character == nullptr) << c.utf8;
    if (!found || c.character == nullptr) continue;
    EXPECT_EQ(found->character, c.character) << c.utf8;
    EXPECT_EQ(found->isUtf8, c.isUtf8) << c.utf8;
  }
}

}  // namespace
}  // namespace zel::platform
