// The job reads a JPEG as one whatever its name, and a file by what it is where its name is
// wrong; a JPEG it read before gives the very bytes it gave before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "album/zel_document.h"
#include "tests/cli/cli_runner.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// Pictures kept with the tests: two JPEGs made by cjpeg, and what the job wrote for them with
// its default settings before it knew any other name for a JPEG.
std::string TestData(const char* name) { return test::Slurp(std::string(ZEL_TEST_DATA) + name); }

class JpegNamesTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  // The job with the desktop program's start values, with which the reference pictures were made,
  // on an album of `pictures` (file name, bytes) in C:\A.
  test::CliRun ResizeAlbumOf(const std::vector<std::pair<std::string, std::string>>& pictures) {
    EXPECT_TRUE(drive.MakeDir("A"));
    ZelPictureDocument album;
    for (const auto& [name, bytes] : pictures) {
      EXPECT_TRUE(drive.WriteFile("A\\" + name, bytes));
      EXPECT_NE(album.AddItem("C:\\A\\" + name), ZelDocument::kNoItem);
    }
    EXPECT_EQ(album.Save(std::string_view("C:\\A\\album.zel")), AlbumResult::kDone);
    return test::RunCliOn(drive, {"resize", "C:\\A\\album.zel", "--smoothing", "80"});
  }

  std::string Output(int number) const {
    return drive.ReadFile("A\\OutGrp0000" + std::to_string(number) + ".jpg").value_or("");
  }
};

TEST_F(JpegNamesTest, TheDefaultOutputOfAJpegIsByteForByteAsBefore) {
  const std::string colour = TestData("/colour.jpg");
  const std::string grey = TestData("/grey.jpg");
  ASSERT_FALSE(colour.empty() || grey.empty());
  const test::CliRun run = ResizeAlbumOf({{"colour.jpg", colour}, {"grey.JPG", grey}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Output(0), TestData("/colour-resized.jpg"));
  EXPECT_EQ(Output(1), TestData("/grey-resized.jpg"));
}

TEST_F(JpegNamesTest, EveryNameOfAJpegGivesTheSameOutput) {
  const std::string colour = TestData("/colour.jpg");
  const test::CliRun run = ResizeAlbumOf({{"a.jpeg", colour},
                                          {"b.JPE", colour},
                                          {"c.jfif", colour},
                                          {"d.bmp", colour},  // the name is plainly wrong
                                          {"e", colour}});
  // A name without any '.' still gives no reader at all.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("Wrote 4 of 5 pictures"), std::string::npos) << run.out;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Output(k), TestData("/colour-resized.jpg")) << k;
}

TEST_F(JpegNamesTest, APngNamedAsAJpegIsReadByThePlugInWithoutAWarning) {
  const std::string png = test::Slurp(ZEL_SAMPLE_DIR "/sunset.png");
  ASSERT_FALSE(png.empty());
  const test::CliRun run = ResizeAlbumOf({{"sunset.png", png}, {"sunset.jpg", png}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(Output(0).empty());
  EXPECT_EQ(Output(1), Output(0));
}

TEST_F(JpegNamesTest, CmykAndYcckJpegsAreRead) {
  using testing::JpegKind;
  const auto sample = [](int x, int y, int c) {
    return static_cast<std::uint8_t>(c == 3 ? 200 : (x * 16 + y * 8 + c * 60) % 256);
  };
  const test::CliRun run =
      ResizeAlbumOf({{"print.jpg", testing::EncodeJpeg(32, 24, JpegKind::Cmyk, sample)},
                     {"scan.jpg", testing::EncodeJpeg(32, 24, JpegKind::Ycck, sample)}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Wrote 2 of 2 pictures"), std::string::npos) << run.out;
}

TEST_F(JpegNamesTest, AFileOfNoKnownKindIsRefusedForTheSameReasonAsBefore) {
  const test::CliRun run =
      ResizeAlbumOf({{"notes.jpg", "just some text"}, {"notes.xyz", "just some text"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Wrote 0 of 2 pictures"), std::string::npos) << run.out;
  // One reason for both, as before the first bytes were looked at.
  const std::string reason = "not a picture that the built-in readers or the plug-ins can read";
  const std::size_t first = run.err.find(reason);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_NE(run.err.find(reason, first + reason.size()), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zel
