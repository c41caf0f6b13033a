// Program paths walked by character: a second byte of 0x5C ("表", "ソ") is no separator, a
// half-width katakana is one byte, a cut never splits a character, and only ASCII letters fold.
#include "platform/program_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::platform {
namespace {

// CP932 bytes of the characters the cases are made of.
#define HYOU "\x95\x5C"    // 表: its second byte is '\'
#define SO "\x83\x5C"      // ソ: its second byte is '\'
#define A_KANA "\x83\x41"  // ア: its second byte is 'A'
#define DI "\x83\x61"      // ヂ: its second byte is 'a'
#define HALF_SHI "\xBC"    // ｼ: half-width katakana, one byte
#define LEAD "\x95"        // a lead byte without its second byte

TEST(ProgramPathTest, SeparatorsAndTheTwoParts) {
  struct Case {
    std::string path;
    bool endsWithSeparator;
    std::size_t separators;
    std::string directory;  // DirectoryPart
    std::string name;       // FileNamePart
  };
  const Case cases[] = {
      {"C:\\A\\album.zel", false, 2, "C:\\A\\", "album.zel"},
      {"C:\\A\\", true, 2, "C:\\A\\", ""},
      {"album.zel", false, 0, "", "album.zel"},
      {"", false, 0, "", ""},
      {"\\", true, 1, "\\", ""},
      {"C:\\" HYOU, false, 1, "C:\\", HYOU},
      {"C:\\" HYOU "\\", true, 2, "C:\\" HYOU "\\", ""},
      {"C:\\" SO "\\" HYOU ".jpg", false, 2, "C:\\" SO "\\", HYOU ".jpg"},
      {"C:\\" HYOU SO, false, 1, "C:\\", HYOU SO},
      {"C:\\" HALF_SHI "\\" HALF_SHI, false, 2, "C:\\" HALF_SHI "\\", HALF_SHI},
      // Half-width katakana are single bytes: the '\' after one is a separator.
      {"C:\\" HALF_SHI "\\", true, 2, "C:\\" HALF_SHI "\\", ""},
      // A lead byte at the end stands alone; one before '\' takes it as its second byte.
      {"C:\\a" LEAD, false, 1, "C:\\", "a" LEAD},
      {"C:\\" LEAD "\\x", false, 1, "C:\\", LEAD "\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(EndsWithSeparator(c.path), c.endsWithSeparator);
    EXPECT_EQ(CountSeparators(c.path), c.separators);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(FileNamePart(c.path), c.name);
    EXPECT_EQ(FileNameOffset(c.path), c.directory.size());
    EXPECT_EQ(FindLastSeparator(c.path),
              c.directory.empty() ? std::string::npos : c.directory.size() - 1);

    std::string ensured = c.path;
    EnsureTrailingSeparator(ensured);
    EXPECT_EQ(ensured, c.endsWithSeparator ? c.path : c.path + "\\");
  }
}

TEST(ProgramPathTest, FindSeparatorStepsOverSecondBytes) {
  // C:\表\ソ.jpg
  const std::string path = "C:\\" HYOU "\\" SO ".jpg";
  EXPECT_EQ(FindSeparator(path), 2u);
  EXPECT_EQ(FindSeparator(path, 3), 5u);
  EXPECT_EQ(FindSeparator(path, 4), 5u);  // starting on 表's second byte
  EXPECT_EQ(FindSeparator(path, 6), std::string::npos);
  EXPECT_EQ(PathComponents(path), (std::vector<std::string_view>{"C:", HYOU, SO ".jpg"}));
  EXPECT_EQ(PathComponents("C:\\a\\\\b\\"),
            (std::vector<std::string_view>{"C:", "a", "", "b", ""}));
  EXPECT_EQ(WithBackslashes("C:/" HYOU "/x"), "C:\\" HYOU "\\x");
}

TEST(ProgramPathTest, Extension) {
  struct Case {
    std::string path;
    std::string extension;
  };
  const Case cases[] = {
      {"C:\\dir\\pic.tar.zel", "zel"},
      {"C:\\a.b\\pic", ""},  // the dot is in a folder name
      {".zel", "zel"},
      {".", ""},
      {"C:\\dir\\noext", ""},
      {"C:\\dir\\pic.", ""},
      {"album.ZEL", "ZEL"},
      {"", ""},
      {"C:\\" HYOU ".jpg", "jpg"},
      {"C:\\a." HYOU, HYOU},    // 表's second byte is no separator after the dot
      {"C:\\a." SO "\\b", ""},  // but a real one is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string_view extension = PathExtension(c.path);
    EXPECT_EQ(extension, c.extension);
    // The answer is a position inside the given text.
    EXPECT_EQ(extension.data() + extension.size(), c.path.data() + c.path.size());
  }
}

TEST(ProgramPathTest, CutsEndOnACharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string cut;
  };
  const Case cases[] = {
      {"C:\\" HYOU, 5, "C:\\" HYOU},  // fits
      {"C:\\" HYOU, 4, "C:\\"},       // the limit falls between 表's two bytes
      {"C:\\" HYOU "x", 5, "C:\\" HYOU},
      {"C:\\" SO SO, 6, "C:\\" SO},
      {HALF_SHI HALF_SHI HALF_SHI, 2, HALF_SHI HALF_SHI},  // single bytes cut anywhere
      {"abc", 0, ""},
      {"ab" LEAD, 2, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " to " + std::to_string(c.limit));
    std::string text = c.text;
    CutTo(text, c.limit);
    EXPECT_EQ(text, c.cut);
  }
}

TEST(ProgramPathTest, CaseIgnoredForAsciiLettersOnly) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  const Case cases[] = {
      {"C:\\A\\p.JPG", "c:\\a\\P.jpg", true},
      {"C:\\A\\p.jpg", "C:\\A\\p.jp", false},
      {"C:\\A\\p.jpg", "C:\\B\\p.jpg", false},
      {"[", "{", false},  // 0x5B and 0x7B are not letters
      {"C:\\" A_KANA, "C:\\" A_KANA, true},
      // Second bytes in the letter range stay as they are: ア is not ヂ.
      {"C:\\" A_KANA, "C:\\" DI, false},
      {"C:\\" HYOU "X", "c:\\" HYOU "x", true},
      {"\xC1", "\xE1", false},  // half-width katakana, not Latin-1 letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualIgnoringAsciiCase(c.b, c.a), c.equal);
  }
}

}  // namespace
}  // namespace zel::platform
