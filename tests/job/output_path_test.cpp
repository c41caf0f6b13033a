// The names of the job's output pictures.
#include "job/output_path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// The path is directory, base name, five-digit number and extension joined directly; an empty
// directory or base simply drops out.
TEST(MakeOutputPathTest, NamesAfterTheSettings) {
  struct Case {
    const char* directory;
    const char* base;
    std::uint32_t start;
    std::uint32_t savedCount;
    OutputFormat format;
    const char* path;
  };
  // The number is start plus saved count, kept to its last five digits: 10 + 2 gives 00012, 99999
  // + 1 gives 00000, and 0 + 4294967295 gives 67295.
  const Case cases[] = {
      {"D:\\small\\", "OutGrp", 10, 2, OutputFormat::kJpeg, "D:\\small\\OutGrp00012.jpg"},
      {"C:\\out\\", "OutGrp", 0, 0, OutputFormat::kBmp, "C:\\out\\OutGrp00000.bmp"},
      {"C:\\out\\", "", 0, 0, OutputFormat::kJpeg, "C:\\out\\00000.jpg"},
      {"C:\\out\\", "p", 7, 0, OutputFormat::kJpeg, "C:\\out\\p00007.jpg"},
      {"C:\\out\\", "p", 123, 0, OutputFormat::kJpeg, "C:\\out\\p00123.jpg"},
      // Five digits always: the number wraps at 100000.
      {"C:\\out\\", "p", 99999, 0, OutputFormat::kJpeg, "C:\\out\\p99999.jpg"},
      {"C:\\out\\", "p", 99999, 1, OutputFormat::kJpeg, "C:\\out\\p00000.jpg"},
      {"C:\\out\\", "p", 100000, 0, OutputFormat::kJpeg, "C:\\out\\p00000.jpg"},
      {"C:\\out\\", "p", 123456, 0, OutputFormat::kJpeg, "C:\\out\\p23456.jpg"},
      {"", "p", 0, 4294967295u, OutputFormat::kJpeg, "p67295.jpg"},
  };
  for (const Case& c : cases) {
    JobSettings settings;
    settings.outputDirectory = c.directory;
    settings.baseFileName = c.base;
    settings.startNumber = c.start;
    settings.outputFormat = c.format;
    EXPECT_EQ(MakeOutputPath(settings, c.savedCount), c.path) << c.path;
  }
}

TEST(MakeOutputPathTest, LongResultIsCutToTheBuffer) {
  JobSettings settings;
  settings.outputDirectory = "C:\\" + std::string(250, 'd') + "\\";
  // The directory alone is 254 bytes, so the full path passes the limit and comes back cut to 259
  // bytes.
  EXPECT_EQ(MakeOutputPath(settings, 0).size(), 259u);
  // A buffer of 20 holds at most 19 bytes, here the first 19 of the directory.
  EXPECT_EQ(MakeOutputPath(settings, 0, 20), settings.outputDirectory.substr(0, 19));
  // A cut never leaves the first half of a double-byte character behind.
  settings.outputDirectory = "C:\\\x95\x5C";
  // A 5-byte buffer leaves room for 4 bytes; the fourth, 0x95, opens a two-byte character, so the
  // cut falls after "C:\".
  EXPECT_EQ(MakeOutputPath(settings, 0, 5), "C:\\");
}

TEST(OutputNumbersFitTest, TheLastNumberIs99999) {
  struct Case {
    std::uint32_t start;
    std::uint32_t count;
    bool fits;
  };
  // The last number used is start + count - 1, which must stay at or under 99999: 99990 + 10 ends
  // at 99999, and 99999 + 2 would reach 100000.
  const Case cases[] = {
      {0, 100000, true},       {0, 100001, false},     {99999, 1, true},
      {99999, 2, false},       {99990, 10, true},      {100000, 1, false},
      {4294967295u, 1, false}, {4294967295u, 0, true},  // nothing to number
  };
  for (const Case& c : cases) {
    JobSettings settings;
    settings.startNumber = c.start;
    EXPECT_EQ(OutputNumbersFit(settings, c.count), c.fits) << c.start << " + " << c.count;
  }
}

// The result is RS_ plus the source name with its last extension replaced by .zel; an existing
// .zel keeps its letter case, and a trailing dot is dropped.
TEST(DefaultOutputAlbumNameTest, AlwaysAZelFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"trip.zel", "RS_trip.zel"},         {"TRIP.ZEL", "RS_TRIP.ZEL"}, {"x.gfi", "RS_x.zel"},
      {"index", "RS_index.zel"},           {"a.b.gfi", "RS_a.b.zel"},   {"x.", "RS_x.zel"},
      {"\x95\x5c.gfi", "RS_\x95\x5c.zel"},  // 表: its second byte is no separator
  };
  for (const auto& [source, expected] : cases) {
    EXPECT_EQ(DefaultOutputAlbumName(source), expected) << source;
  }
}

TEST(OutputsThatAreItemsTest, NamesTheOutputsThatArePicturesOfTheAlbum) {
  testkit::TempDrive drive('C');
  for (const char* name : {"A\\OutGrp00001.jpg", "A\\OutGrp00002.jpg", "A\\other.jpg"}) {
    ASSERT_TRUE(drive.WriteFile(name, "picture"));
  }
  ZelDocument album;
  for (const char* path :
       {"C:\\A\\outgrp00001.JPG", "C:\\A\\other.jpg", "C:\\A\\OutGrp00002.jpg"}) {
    ASSERT_NE(album.AddItem(path), ZelDocument::kNoItem);
  }
  JobSettings settings;
  settings.outputDirectory = "C:\\A\\";
  settings.startNumber = 1;
  // The album has three pictures, so outputs 00001 to 00003 are looked at; outgrp00001.JPG still
  // matches, so case is ignored, and other.jpg is no output name.
  EXPECT_EQ(OutputsThatAreItems(settings, album),
            (std::vector<std::string>{"C:\\A\\OutGrp00001.jpg", "C:\\A\\OutGrp00002.jpg"}));
  settings.startNumber = 3;  // OutGrp00003 to 00005: nothing there
  EXPECT_TRUE(OutputsThatAreItems(settings, album).empty());
  settings.startNumber = 1;
  // The same names in another directory match no picture of the album.
  settings.outputDirectory = "C:\\B\\";
  EXPECT_TRUE(OutputsThatAreItems(settings, album).empty());
}

}  // namespace
}  // namespace zel
