// Path text routines on code page 932: a second byte of 0x5C is not a separator, and letter
// case is folded for ASCII letters only.
#include "album/path_text.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// "表" in code page 932 is 0x95 0x5C: its second byte has the value of '\'.
constexpr std::string_view kHyou = "\x95\x5C";
// "ア" is 0x83 0x41 and "チ" is 0x83 0x60; 0x83 0x61 is "ヂ": second bytes in the ASCII letter
// range must not be folded.
constexpr std::string_view kA = "\x83\x41";
constexpr std::string_view kDi = "\x83\x61";

TEST(PathTextTest, FileNameOffset) {
  struct Case {
    std::string path;
    std::size_t offset;
  };
  const Case cases[] = {
      {"C:\\A\\album.zel", 5},
      {"C:\\A\\", 5},
      {"album.zel", 0},
      {"", 0},
      {"C:\\" + std::string(kHyou) + ".jpg", 3},
      {"C:\\" + std::string(kHyou) + "\\x.jpg", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNameOffset(c.path), c.offset);
  }
}

TEST(PathTextTest, EqualIgnoringAsciiCase) {
  EXPECT_TRUE(EqualIgnoringAsciiCase("C:\\A\\p.JPG", "c:\\a\\P.jpg"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("C:\\A\\p.jpg", "C:\\A\\p.jp"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("C:\\A\\p.jpg", "C:\\B\\p.jpg"));
  const std::string a = "C:\\" + std::string(kA) + ".jpg";
  const std::string di = "C:\\" + std::string(kDi) + ".jpg";
  EXPECT_TRUE(EqualIgnoringAsciiCase(a, a));
  EXPECT_FALSE(EqualIgnoringAsciiCase(a, di));
}

}  // namespace
}  // namespace zel
