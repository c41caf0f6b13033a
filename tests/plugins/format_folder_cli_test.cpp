// zelresize-cli with the built plug-ins beside it, on a folder of today's formats: `new` takes
// every picture, and `resize` writes every one, as PNG or WebP too.
#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>

#include <memory>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "tests/cli/cli_runner.h"
#include "tests/plugins/format_samples.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// Each test gets a fresh temporary drive C holding a "today" folder with one sample file per
// format, and an empty "common" folder.
class FormatFolderCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_.MakeDir("today"));
    ASSERT_TRUE(drive_.MakeDir("common"));
    // names_ keeps the sample names in the order they were written, a to e, which the resize test
    // matches against the numbered outputs; HEIC and AVIF are present only where libheif can
    // encode them, so its size varies from three to five.
    names_ = formats::WriteOneOfEach(drive_.HostPath("today"));
  }
  // Plug-ins come from the program's folder: the Common Files folder holds none.
  test::CliRun Cli(std::vector<std::string> args) {
    return test::RunCliOn(drive_, std::move(args),
                          {"ZELRESIZE_COMMON_FILES=" + drive_.HostPath("common")});
  }
  // Returns 0 when the album fails to load, so a missing or broken album fails the count check
  // instead of stopping the test.
  std::uint32_t AlbumCount(const std::string& relative) {
    auto album = std::make_unique<ZelPictureDocument>();
    if (album->Load(drive_.ProgramPath(relative)) != AlbumResult::kDone) return 0;
    return album->Count();
  }
  // Reads only the header through libpng's simplified API; 0 means the file could not be opened or
  // is not a PNG.
  int PngWidth(const std::string& relative) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, drive_.HostPath(relative).c_str())) return 0;
    const int width = static_cast<int>(image.width);
    png_image_free(&image);
    return width;
  }
  int WebpWidth(const std::string& relative) {
    // A missing file becomes an empty string, which WebPGetInfo rejects, so the width comes back
    // as 0.
    const std::string bytes = drive_.ReadFile(relative).value_or("");
    int width = 0, height = 0;
    if (!WebPGetInfo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width,
                     &height)) {
      return 0;
    }
    return width;
  }
  // Output name for the i-th picture, zero-padded to five digits: i = 3 with "png" gives
  // OutGrp00003.png.
  static std::string Numbered(int i, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "OutGrp%05d.%s", i, extension);
    return name;
  }

  testkit::TempDrive drive_{'C'};
  std::vector<std::string> names_;
};

TEST_F(FormatFolderCliTest, NewTakesEveryPictureOfTheFolder) {
  const test::CliRun run = Cli({"new", "C:\\today.zel", "C:\\today"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("left out"), std::string::npos) << run.err;
  EXPECT_EQ(AlbumCount("today.zel"), names_.size());
}

TEST_F(FormatFolderCliTest, ResizeWritesEveryPictureAsPngOrWebp) {
  // Widths at half size in name order: WebP, TIFF, HEIC and AVIF are 40 wide, the raw file's
  // developed picture 32 and its embedded preview 16.
  std::vector<int> developed, previewed;
  // The half widths follow from the samples: 40 becomes 20 and the raw file's 32 becomes 16; its
  // 16-wide preview becomes 8.
  for (const std::string& name : names_) {
    const bool raw = name.ends_with(".dng");
    developed.push_back(raw ? 16 : 20);
    previewed.push_back(raw ? 8 : 20);
  }
  const struct {
    const char* format;
    std::vector<std::string> options;
    const std::vector<int>& widths;
  } cases[] = {
      {"png", {"--png-compression", "9"}, developed},
      {"webp", {"--quality", "70"}, developed},
      {"webp", {"--lossless", "--raw-preview"}, previewed},
  };
  for (const auto& c : cases) {
    // Two cases share "webp", so the trace adds the first option, giving for example "webp
    // --quality" or "webp --lossless".
    SCOPED_TRACE(std::string(c.format) + (c.options.empty() ? "" : " " + c.options[0]));
    std::vector<std::string> args = {"resize",   "C:\\today", "--out", "C:\\out",
                                     "--format", c.format,    "--yes"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliRun run = Cli(args);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // The i-th name of names_ is expected as output number i, counted from 0, so outputs must
    // follow the order of the sample names.
    for (std::size_t i = 0; i < names_.size(); ++i) {
      SCOPED_TRACE(names_[i]);
      const std::string output = "out\\" + Numbered(static_cast<int>(i), c.format);
      EXPECT_EQ(std::string(c.format) == "png" ? PngWidth(output) : WebpWidth(output), c.widths[i]);
    }
    // Every case writes into the same out folder, and each run also leaves an album of its outputs
    // there, with one entry per picture.
    EXPECT_EQ(AlbumCount("out\\RS_today.zel"), names_.size());
  }
}

}  // namespace
}  // namespace zel
