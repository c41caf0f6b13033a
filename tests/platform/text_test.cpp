// CP932 text: conversions both ways.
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
  EXPECT_EQ(Cp932ToUtf8Lossy("a\x85\x40z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Cp932ToUtf8Lossy("ab\x81"), "ab\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zel::platform
