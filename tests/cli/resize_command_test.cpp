// zelresize-cli resize run as a separate program on albums in a temporary drive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "album/zel_document.h"
#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "imageproc/resample.h"
#include "platform/host.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"
#include "tests/testkit/unusual_entries.h"

namespace zel {
namespace {

class ResizeCommandTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  void SetUp() override {
    ASSERT_TRUE(drive.MakeDir("A"));
    // Two pictures and one that is missing, in an album titled Trip.
    ZelPictureDocument album;
    album.SetTitle("Trip");
    for (const char* name : {"p.bmp", "gone.bmp", "q.bmp"}) {
      const std::string path = std::string("C:\\A\\") + name;
      if (std::string(name) != "gone.bmp") {
        DibImage image = MakeDib(64, 48, 24, 0);
        ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, path, nullptr, 0, image),
                  WriteResult::kWritten);
      }
      ASSERT_NE(album.AddItem(path), ZelDocument::kNoItem);
    }
    ASSERT_EQ(album.Save(std::string_view("C:\\A\\trip.zel")), AlbumResult::kDone);
  }

  // zelresize-cli resize on the album, with more arguments.
  test::CliRun Resize(std::vector<std::string> more) {
    std::vector<std::string> args = {"resize", "C:\\A\\trip.zel"};
    args.insert(args.end(), more.begin(), more.end());
    return test::RunCliOn(drive, std::move(args));
  }
};

std::int32_t WidthOf(const std::string& path) {
  DibImage image;
  return IsLoaded(LoadDibFile(path, nullptr, 0, image)) ? image.Width() : 0;
}

TEST_F(ResizeCommandTest, ResizesNextToTheAlbumAndReportsTheMissingPicture) {
  const test::CliRun run = Resize({"--format", "bmp"});
  EXPECT_EQ(run.status, 1) << run.err;  // one picture could not be read
  EXPECT_NE(run.out.find("Wrote 2 of 3 pictures"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("picture 2"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
  EXPECT_EQ(WidthOf("C:\\A\\OutGrp00000.bmp"), 32);
  EXPECT_EQ(WidthOf("C:\\A\\OutGrp00001.bmp"), 32);

  auto written = std::make_unique<ZelPictureDocument>();
  ASSERT_EQ(written->Load("C:\\A\\RS_trip.zel"), AlbumResult::kDone);
  EXPECT_EQ(written->GetTitle(), "Resize:Trip");
  EXPECT_EQ(written->Count(), 2u);
}

// Each picture that was not written, or was written from a damaged file, is named with its true
// reason: a damaged file is not "not a picture", a full disk is said in the system's words, for
// a picture and for the album.
TEST_F(ResizeCommandTest, TheSummaryGivesEachPicturesTrueReason) {
  // The output folder is a disk with room for one output picture only.
  ASSERT_TRUE(drive.MakeDir("A\\out"));
  const testkit::SmallDisk disk(drive.HostPath("A/out"), 4096);
  if (!disk.Mounted()) GTEST_SKIP() << "no disk can be mounted here";
  DibImage image = MakeDib(64, 48, 24, 0);
  // Noise, so that most of the JPEG file is its picture data.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels.data()[i] = static_cast<std::uint8_t>(i * 131 % 251);
  }
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, "C:\\A\\whole.bmp", nullptr, 0, image),
            WriteResult::kWritten);
  ASSERT_EQ(WritePictureFile(OutputFormat::kJpeg, "C:\\A\\whole.jpg", nullptr, 0, image),
            WriteResult::kWritten);
  const std::string bmp = drive.ReadFile("A\\whole.bmp").value_or("");
  const std::string jpeg = drive.ReadFile("A\\whole.jpg").value_or("");
  ASSERT_TRUE(drive.WriteFile("A\\cut.bmp", bmp.substr(0, bmp.size() - 1)));
  ASSERT_TRUE(drive.WriteFile("A\\cut.jpg", jpeg.substr(0, jpeg.size() / 2)));
  ZelPictureDocument album;
  for (const char* name : {"cut.bmp", "gone.bmp", "cut.jpg", "whole.bmp"}) {
    ASSERT_NE(album.AddItem(std::string("C:\\A\\") + name), ZelDocument::kNoItem);
  }
  ASSERT_EQ(album.Save(std::string_view("C:\\A\\mixed.zel")), AlbumResult::kDone);

  // One picture at a time, so that the first written is the one that fits.
  const test::CliRun run = test::RunCliOn(drive, {"resize", "C:\\A\\mixed.zel", "--format", "bmp",
                                                  "--out", "C:\\A\\out", "--jobs", "1"});
  EXPECT_EQ(run.status, 1);
  for (const char* line : {
           "picture 1 (C:\\A\\cut.bmp) could not be read: the file is damaged: it ends before "
           "its pixels do",
           "picture 2 (C:\\A\\gone.bmp) could not be read: the file is missing",
           "picture 4 (C:\\A\\whole.bmp) could not be written: writing the file failed: No space "
           "left on device",
           "picture 3 (C:\\A\\cut.jpg) was written, but the file is damaged: it ends before the "
           "picture does",
           "the album C:\\A\\out\\RS_mixed.zel could not be written: writing the file failed; an "
           "album that was there is left whole (No space left on device)",
       }) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  EXPECT_EQ(WidthOf("C:\\A\\out\\OutGrp00000.bmp"), 32);  // the damaged JPEG, as far as it goes
}

// What stands under an output name: a folder, a pipe, a socket or a device refuses the job before
// anything is written, each named; a link, even to a device or a pipe out of the folder, is
// replaced by the job's file.
TEST_F(ResizeCommandTest, OutputNamesTakenByOtherThanFiles) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(drive.MakeDir("A\\OutGrp00001.bmp"));
  ASSERT_TRUE(testkit::MakePipe(drive.HostPath("A/RS_trip.zel")));
  const test::CliRun refused = Resize({"--format", "bmp", "--yes"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Nothing was written. These output names are taken:\n"
                             "  C:\\A\\OutGrp00001.bmp (a folder)\n"
                             "  C:\\A\\RS_trip.zel (a pipe)"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(drive.Exists("A\\OutGrp00000.bmp"));

  fs::remove(drive.HostPath("A/OutGrp00001.bmp"));
  fs::remove(drive.HostPath("A/RS_trip.zel"));
  ASSERT_TRUE(drive.MakeDir("outside"));
  ASSERT_TRUE(testkit::MakePipe(drive.HostPath("outside/pipe")));
  fs::create_symlink("/dev/null", drive.HostPath("A/OutGrp00000.bmp"));
  fs::create_symlink("../outside/pipe", drive.HostPath("A/OutGrp00001.bmp"));
  fs::create_symlink("/dev/null", drive.HostPath("A/RS_trip.zel"));
  const test::CliRun replaced = Resize({"--format", "bmp", "--yes"});
  EXPECT_EQ(replaced.status, 1) << replaced.err;  // one picture is missing
  EXPECT_NE(replaced.out.find("Wrote 2 of 3 pictures"), std::string::npos) << replaced.out;
  for (const char* name : {"A/OutGrp00000.bmp", "A/OutGrp00001.bmp", "A/RS_trip.zel"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drive.HostPath(name)))) << name;
  }
  EXPECT_EQ(WidthOf("C:\\A\\OutGrp00001.bmp"), 32);
  EXPECT_TRUE(fs::is_fifo(drive.HostPath("outside/pipe")));
}

TEST_F(ResizeCommandTest, OptionsChooseFolderNamesAndSize) {
  const test::CliRun run = Resize({"--out", "C:\\small", "--base", "pic", "--start", "7",
                                   "--album-name", "s.zel", "--title", "Small", "--unit", "dots",
                                   "--width", "16", "--height", "16", "--method", "bilinear"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(WidthOf("C:\\small\\pic00007.jpg"), 16);
  EXPECT_TRUE(drive.Exists("small\\pic00008.jpg"));
  auto written = std::make_unique<ZelPictureDocument>();
  ASSERT_EQ(written->Load("C:\\small\\s.zel"), AlbumResult::kDone);
  EXPECT_EQ(written->GetTitle(), "Small");
}

// The method that is not in the desktop program's list reaches the job from the command line.
TEST_F(ResizeCommandTest, Lanczos3IsTheJobsMethodWhenAsked) {
  DibImage image = MakeDib(64, 48, 24, 0);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels.data()[i] = static_cast<std::uint8_t>(i * 131 % 251);
  }
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, "C:\\A\\p.bmp", nullptr, 0, image),
            WriteResult::kWritten);
  const test::CliRun run = Resize({"--format", "bmp", "--method", "lanczos3", "--unit", "dots",
                                   "--width", "20", "--height", "15", "--yes"});
  EXPECT_EQ(run.status, 1) << run.err;  // the missing picture
  DibImage expected = MakeDib(20, 15, 24, 0);
  ASSERT_EQ(ResampleDib(image.Info(), image.pixels.data(), expected.Info(), expected.pixels.data(),
                        kResampleLanczos3, NoProgress, 0),
            1);
  DibImage written;
  ASSERT_TRUE(IsLoaded(LoadDibFile("C:\\A\\OutGrp00000.bmp", nullptr, 0, written)));
  ASSERT_EQ(written.AbsHeight(), 15u);
  for (std::uint32_t y = 0; y < 15; ++y) {
    EXPECT_EQ(std::memcmp(written.LineFromTop(y), expected.LineFromTop(y), 60), 0) << "line " << y;
  }
}

TEST_F(ResizeCommandTest, ExistingFilesAreKeptWithoutATerminalOrWithNo) {
  ASSERT_TRUE(drive.WriteFile("A\\OutGrp00001.jpg", "mine"));
  for (const std::vector<std::string>& flags : {std::vector<std::string>{}, {"--no"}}) {
    SCOPED_TRACE(flags.empty() ? "no terminal" : "--no");
    const test::CliRun run = Resize(flags);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Nothing was written"), std::string::npos) << run.err;
    EXPECT_EQ(drive.ReadFile("A\\OutGrp00001.jpg").value(), "mine");
    EXPECT_FALSE(drive.Exists("A\\OutGrp00000.jpg"));
  }
  EXPECT_EQ(Resize({"--yes"}).status, 1);  // the missing picture still counts
  EXPECT_NE(drive.ReadFile("A\\OutGrp00001.jpg").value(), "mine");
}

TEST_F(ResizeCommandTest, BadArgumentsAreUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--method", "sharp"},
                                               {"--width", "wide"},
                                               {"--unit", "inch"},
                                               {"--yes", "--no"},
                                               {"--quality"}}) {
    EXPECT_EQ(Resize(args).status, 2) << args[0];
  }
  EXPECT_FALSE(drive.Exists("A\\OutGrp00000.jpg"));
}

TEST_F(ResizeCommandTest, AnAlbumWithoutPicturesFails) {
  ASSERT_TRUE(drive.WriteFile("A\\empty.zel", "not an album"));
  const test::CliRun run = test::RunCliOn(drive, {"resize", "C:\\A\\empty.zel"});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.err.empty());
}

TEST_F(ResizeCommandTest, AGfiIndexGivesAZelAlbum) {
  ASSERT_TRUE(
      drive.WriteFile("A\\index.gfi",
                      "--- GFI File Ver1.0 ---\r\n<MAIN>\r\nTitle=Trip\r\nNum=1\r\nGet=1\r\n"
                      "<F=1>\r\nFileN=p.bmp\r\n"));
  const test::CliRun run = test::RunCliOn(drive, {"resize", "C:\\A\\index.gfi", "--format", "bmp"});
  EXPECT_EQ(run.status, 0) << run.err;
  auto written = std::make_unique<ZelPictureDocument>();
  EXPECT_EQ(written->Load("C:\\A\\RS_index.zel"), AlbumResult::kDone);
  EXPECT_EQ(written->Count(), 1u);
  EXPECT_FALSE(drive.Exists("A\\RS_index.gfi"));
}

// Jobs that must not start say why and leave every file as it was.
TEST_F(ResizeCommandTest, RefusedJobsWriteNothing) {
  // The first run's pictures, to be resized again in their own folder from the same number.
  ASSERT_EQ(Resize({"--format", "bmp"}).status, 1) << "one picture is missing";
  const auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(drive.HostPath("A"))) {
      const std::string name = entry.path().filename().string();
      files[name] = drive.ReadFile("A\\" + name).value_or("");
    }
    return files;
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"numbers past 99999", {"resize", "C:\\A\\trip.zel", "--start", "99999"}, "pass 99999"},
      {"re-resize in place",
       {"resize", "C:\\A\\RS_trip.zel", "--format", "bmp", "--yes"},
       "pictures of the album"},
      {"another job's folder", {"resize", "C:\\A\\trip.zel", "--yes"}, "Another job is writing"},
  };
  for (const Case& c : cases) {
    const auto before = snapshot();
    platform::FolderLock otherJob;
    if (std::string(c.what) == "another job's folder") {
      otherJob = platform::FolderLock::Take("C:\\A\\");
      ASSERT_EQ(otherJob.state(), platform::FolderLock::State::kHeld);
    }
    const test::CliRun run = test::RunCliOn(drive, c.args);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("Nothing was written"), std::string::npos) << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
  }
}

}  // namespace
}  // namespace zel
