// The names of the job's output pictures.
#include "job/output_path.h"

#include <gtest/gtest.h>

#include <string>

namespace zel {
namespace {

TEST(MakeOutputPathTest, NamesAfterTheSettings) {
  struct Case {
    const char* directory;
    const char* base;
    std::uint32_t start;
    std::uint32_t savedCount;
    OutputFormat format;
    const char* path;
  };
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
  EXPECT_EQ(MakeOutputPath(settings, 0).size(), 259u);
  EXPECT_EQ(MakeOutputPath(settings, 0, 20), settings.outputDirectory.substr(0, 19));
  // A cut never leaves the first half of a double-byte character behind.
  settings.outputDirectory = "C:\\\x95\x5C";
  EXPECT_EQ(MakeOutputPath(settings, 0, 5), "C:\\");
}

}  // namespace
}  // namespace zel
