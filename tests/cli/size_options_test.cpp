// The size options as people give them: one side in dots and the other follows the picture, a box
// that the picture fits, one percent for both sides, and never larger than the source when asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// Width and height of a written BMP file; {0, 0} when there is none.
std::pair<std::int32_t, std::int32_t> BmpSize(const std::string& bytes) {
  if (bytes.size() < 26) return {0, 0};
  std::int32_t width, height;
  std::memcpy(&width, &bytes[18], 4);
  std::memcpy(&height, &bytes[22], 4);
  return {width, height < 0 ? -height : height};
}

class SizeOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 60 x 40, and the README's small portrait of 50 x 70.
    for (auto [name, width, height] : {std::tuple{"wide.bmp", 60, 40}, {"tall.bmp", 50, 70}}) {
      ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, drive_.ProgramPath(name), nullptr, 0,
                                 MakeDib(width, height, 24, 0)),
                WriteResult::kWritten);
    }
  }

  testkit::TempDrive drive_{'C'};
};

TEST_F(SizeOptionsTest, PictureSizesAsGiven) {
  const struct {
    const char* source;
    std::vector<std::string> options;
    std::pair<std::int32_t, std::int32_t> size;  // {0, 0}: refused as a usage error
    const char* why;                             // the usage error's reason
  } cases[] = {
      // Dots: a side not given follows the picture's aspect; both make a box it fits.
      {"wide.bmp", {"--unit", "dots", "--width", "30"}, {30, 20}, ""},
      {"wide.bmp", {"--unit", "dots", "--height", "10"}, {15, 10}, ""},
      {"wide.bmp", {"--unit", "dots", "--width", "30", "--height", "10"}, {15, 10}, ""},
      {"wide.bmp", {"--unit", "dots", "--width", "120"}, {120, 80}, ""},
      {"wide.bmp",
       {"--unit", "dots", "--width", "30", "--height", "7", "--no-keep-aspect"},
       {30, 7},
       ""},
      // Percent: one number for both sides while the aspect is kept.
      {"wide.bmp", {"--height", "25"}, {15, 10}, ""},
      {"wide.bmp", {"--width", "50", "--height", "50"}, {30, 20}, ""},
      {"wide.bmp", {"--no-keep-aspect", "--width", "50"}, {30, 40}, ""},
      {"wide.bmp", {"--no-keep-aspect", "--width", "50", "--height", "25"}, {30, 10}, ""},
      // Never larger than the source, and still smaller when asked.
      {"tall.bmp",
       {"--unit", "dots", "--width", "1024", "--height", "768", "--no-enlarge"},
       {50, 70},
       ""},
      {"tall.bmp", {"--unit", "dots", "--width", "1024", "--height", "768"}, {548, 768}, ""},
      {"tall.bmp", {"--unit", "dots", "--height", "35", "--no-enlarge"}, {25, 35}, ""},
      {"wide.bmp", {"--width", "200", "--no-enlarge"}, {60, 40}, ""},
      {"wide.bmp",
       {"--unit", "dots", "--no-keep-aspect", "--width", "100", "--height", "10", "--no-enlarge"},
       {60, 10},
       ""},
      // What cannot be meant.
      {"wide.bmp",
       {"--width", "50", "--height", "10"},
       {0, 0},
       "--width 50 --height 10: in percent with the aspect kept, one number serves for both "
       "sides; give one of them, or --no-keep-aspect"},
      {"wide.bmp", {"--unit", "dots"}, {0, 0}, "--unit dots: give --width, --height or both"},
      {"wide.bmp",
       {"--unit", "dots", "--no-keep-aspect", "--width", "30"},
       {0, 0},
       "--no-keep-aspect in dots: give both --width and --height"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"picture", std::string("C:\\") + c.source, "C:\\out.bmp",
                                     "--yes"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string shown;
    for (const std::string& option : c.options) shown += option + " ";
    SCOPED_TRACE(shown);
    std::filesystem::remove(drive_.HostPath("out.bmp"));
    const test::CliRun run = test::RunCliOn(drive_, args);
    if (c.size.first == 0) {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err.rfind("zelresize-cli: " + std::string(c.why), 0), 0u) << run.err;
      EXPECT_FALSE(drive_.ReadFile("out.bmp").has_value());
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(BmpSize(drive_.ReadFile("out.bmp").value_or("")), c.size);
  }
}

// The job reads the options as the picture command does: a folder of both pictures resized to a
// width of 30 dots, the small one never enlarged.
TEST_F(SizeOptionsTest, TheJobReadsThemAlike) {
  const test::CliRun run =
      test::RunCliOn(drive_, {"resize", "C:\\", "--out", "C:\\out", "--format", "bmp", "--unit",
                              "dots", "--width", "55", "--no-enlarge", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(BmpSize(drive_.ReadFile("out\\OutGrp00000.bmp").value_or("")),
            (std::pair<std::int32_t, std::int32_t>{50, 70}));
  EXPECT_EQ(BmpSize(drive_.ReadFile("out\\OutGrp00001.bmp").value_or("")),
            (std::pair<std::int32_t, std::int32_t>{55, 36}));
}

}  // namespace
}  // namespace zel
