// The one choice of reader that every loader follows, by name and first bytes.
#include "imagein/reader_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F'};
const Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
const Bytes kBmp = {'B', 'M', 0x36, 0, 0, 0, 0, 0};
const Bytes kPmp = {0x10, 0, 0, 0, 0, 0, 0, 0};
const Bytes kText = {'h', 'e', 'l', 'l', 'o', ' ', 'x', 'y'};

TEST(KindFromFirstBytes, TellsTheSignaturesApart) {
  struct Case {
    Bytes bytes;
    PictureKind kind;
  };
  const Case cases[] = {
      {kJpeg, PictureKind::kJpeg},
      {kPng, PictureKind::kPng},
      {kBmp, PictureKind::kBmp},
      {kPmp, PictureKind::kUnknown},
      {kText, PictureKind::kUnknown},
      {{}, PictureKind::kUnknown},
      {{0xFF, 0xD8}, PictureKind::kUnknown},                       // too short to be sure
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A}, PictureKind::kUnknown},  // cut inside the signature
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}, PictureKind::kUnknown},
      {{'B', 'M'}, PictureKind::kBmp},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindFromFirstBytes(c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
  }
}

TEST(KindFromExtension, NamesEveryJpegSpellingInAnyCase) {
  for (const char* jpeg : {"jpg", "JPG", "jpeg", "Jpeg", "jpe", "JPE", "jfif", "JFIF"}) {
    EXPECT_EQ(KindFromExtension(jpeg), PictureKind::kJpeg) << jpeg;
  }
  EXPECT_EQ(KindFromExtension("PMP"), PictureKind::kPmp);
  EXPECT_EQ(KindFromExtension("bmp"), PictureKind::kBmp);
  for (const char* other : {"png", "gif", "", "jp", "jpgx", "pics\\photo"}) {
    EXPECT_EQ(KindFromExtension(other), PictureKind::kUnknown) << other;
  }
}

TEST(ChooseReaders, NameFirstFirstBytesWhereTheyContradictIt) {
  constexpr PictureKind kNone = PictureKind::kUnknown;
  constexpr PictureKind kJ = PictureKind::kJpeg;
  constexpr PictureKind kB = PictureKind::kBmp;
  struct Case {
    const char* extension;
    Bytes bytes;
    PictureKind before;
    PictureKind after;
  };
  const Case cases[] = {
      // The name decides while the bytes agree or show nothing.
      {"jpg", kJpeg, kJ, kNone},
      {"jpeg", kJpeg, kJ, kNone},
      {"jfif", kJpeg, kJ, kNone},
      {"jpg", kText, kJ, kNone},  // a damaged JPEG is the JPEG reader's to refuse
      {"jpg", {}, kJ, kNone},
      {"pmp", kPmp, PictureKind::kPmp, kNone},
      {"bmp", kBmp, kNone, kB},  // the plug-ins first, as always
      {"bmp", kText, kNone, kB},
      // Bytes that plainly contradict the name.
      {"jpg", kPng, kNone, kNone},  // the plug-ins only
      {"JPG", kBmp, kNone, kB},
      {"bmp", kJpeg, kJ, kNone},
      {"bmp", kPng, kNone, kNone},
      // A name that says nothing: the plug-ins, then the bytes.
      {"xyz", kJpeg, kNone, kJ},
      {"pics\\photo", kBmp, kNone, kB},
      {"png", kPng, kNone, kNone},
      {"xyz", kText, kNone, kNone},
  };
  for (const Case& c : cases) {
    const ReaderChoice choice = ChooseReaders(c.extension, c.bytes);
    EXPECT_EQ(choice.beforePlugins, c.before)
        << c.extension << " " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(choice.afterPlugins, c.after)
        << c.extension << " " << ::testing::PrintToString(c.bytes);
  }
}

TEST(ChooseReaders, ReadsTheFirstBytesAndLeavesTheSourceAtItsStart) {
  Bytes png = kPng;
  png.push_back(42);
  MemoryByteSource source(png);
  ASSERT_TRUE(source.Seek(5));
  EXPECT_EQ(ChooseReaders("jpg", source).beforePlugins, PictureKind::kUnknown);
  std::uint8_t first = 0;
  ASSERT_EQ(source.Read(&first, 1), 1);
  EXPECT_EQ(first, 0x89);
  // A file shorter than a signature is judged by what it has.
  const Bytes threeBytes = {'B', 'M', 1};
  MemoryByteSource shortFile(threeBytes);
  EXPECT_EQ(ChooseReaders("xyz", shortFile).afterPlugins, PictureKind::kBmp);
}

}  // namespace
}  // namespace zel
