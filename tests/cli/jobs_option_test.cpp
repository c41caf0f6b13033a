// zelresize-cli resize --jobs N: several pictures at once, with the files, the album and the
// summary of a run that makes one at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "album/zel_document.h"
#include "imageout/picture_writer.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class CliJobsTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  void SetUp() override {
    ASSERT_TRUE(drive.MakeDir("A"));
    // Pictures of several sizes, some turned, with a missing one and one that is no picture.
    ZelPictureDocument album;
    album.SetTitle("Trip");
    const struct {
      const char* name;
      int width, height, transform;
    } items[] = {{"a.bmp", 1100, 1000, 0}, {"b.bmp", 64, 48, 1},   {"gone.bmp", 0, 0, 0},
                 {"c.bmp", 333, 222, 2},   {"junk.bmp", -1, 0, 0}, {"d.bmp", 50, 90, 3}};
    for (const auto& item : items) {
      const std::string path = std::string("C:\\A\\") + item.name;
      if (item.width > 0) {
        DibImage image = MakeDib(item.width, item.height, 24, 0);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
          image.pixels.data()[i] = static_cast<std::uint8_t>(i * 7 % 253);
        }
        ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, path, nullptr, 0, image),
                  WriteResult::kWritten);
      } else if (item.width < 0) {
        ASSERT_TRUE(drive.WriteFile(std::string("A\\") + item.name, "no picture"));
      }
      const std::uint32_t added = album.AddItem(path);
      ASSERT_NE(added, ZelDocument::kNoItem);
      ASSERT_EQ(album.Fields().transformCode->SetInt(*album.ItemRecord(added), item.transform), 1);
    }
    ASSERT_EQ(album.Save(std::string_view("C:\\A\\trip.zel")), AlbumResult::kDone);
  }

  struct Output {
    test::CliRun run;
    std::map<std::string, std::string> files;  // of the output folder, by name
  };

  // resize into a fresh C:\out with these options.
  Output Resize(std::vector<std::string> more) {
    fs::remove_all(drive.HostPath("out"));
    std::vector<std::string> args = {"resize", "C:\\A\\trip.zel", "--out", "C:\\out"};
    args.insert(args.end(), more.begin(), more.end());
    Output output{test::RunCliOn(drive, std::move(args)), {}};
    if (fs::is_directory(drive.HostPath("out"))) {
      for (const auto& entry : fs::directory_iterator(drive.HostPath("out"))) {
        const std::string name = entry.path().filename().string();
        output.files[name] = drive.ReadFile("out\\" + name).value_or("");
      }
    }
    return output;
  }
};

TEST_F(CliJobsTest, SeveralJobsWriteWhatOneJobWrites) {
  const Output one = Resize({"--jobs", "1"});
  EXPECT_EQ(one.run.status, 1) << one.run.err;  // two pictures were not written
  ASSERT_EQ(one.files.size(), 5u);              // four pictures and the album
  EXPECT_TRUE(one.files.contains("OutGrp00003.jpg"));
  for (const char* jobs : {"2", "5"}) {
    SCOPED_TRACE(jobs);
    const Output many = Resize({"--jobs", jobs});
    EXPECT_EQ(many.run.status, one.run.status);
    EXPECT_EQ(many.run.out, one.run.out);  // a line per picture, then the summary
    EXPECT_EQ(many.run.err, one.run.err);
    EXPECT_TRUE(many.files == one.files);  // byte for byte, not printed
  }
  // Without --jobs, one per processor: the same again.
  EXPECT_TRUE(Resize({}).files == one.files);
}

TEST_F(CliJobsTest, ACountOutOfRangeIsAUsageError) {
  for (const char* jobs : {"0", "65", "two", "-1"}) {
    const test::CliRun run = test::RunCliOn(drive, {"resize", "C:\\A\\trip.zel", "--jobs", jobs});
    EXPECT_EQ(run.status, 2) << jobs;
    EXPECT_NE(run.err.find("--jobs"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(drive.Exists("A\\OutGrp00000.jpg"));
  const test::CliRun help = test::RunCliOn(drive, {"resize", "--help"});
  EXPECT_NE(help.out.find("--jobs N"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace zel
