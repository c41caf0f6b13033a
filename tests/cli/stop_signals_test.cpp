// zelresize-cli resize stopped by a signal, as Ctrl-C, a service manager or a closed terminal stop
// it: the pictures finished so far are kept and listed, nothing half-written is left.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "album/zel_document.h"
#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

constexpr int kPictures = 12;

class StopSignalTest : public ::testing::TestWithParam<const char*> {
 protected:
  testkit::TempDrive drive{'C'};

  void SetUp() override {
    ASSERT_TRUE(drive.MakeDir("A"));
    // Pictures large enough that the job is still busy when the signal arrives.
    ZelPictureDocument album;
    DibImage image = MakeDib(1200, 900, 24, 0);
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = "C:\\A\\p" + std::to_string(i) + ".bmp";
      ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, path, nullptr, 0, image),
                WriteResult::kWritten);
      ASSERT_NE(album.AddItem(path), ZelDocument::kNoItem);
    }
    ASSERT_EQ(album.Save(std::string_view("C:\\A\\trip.zel")), AlbumResult::kDone);
  }
};

TEST_P(StopSignalTest, StopsTheJobAndWritesTheAlbumOfFinishedPictures) {
  // A shell prints its process id and becomes the program, whose status lines come through the
  // pipe one per step; the outer shell prints its exit status after it.
  const std::string program = "echo $$; exec " + test::Quoted(ZEL_CLI_PATH) + " --drive " +
                              test::Quoted("C=" + drive.Root()) +
                              " resize 'C:\\A\\trip.zel' --method cubic --yes </dev/null 2>" +
                              test::Quoted(drive.Root() + ".err");
  const std::string command = "sh -c " + test::Quoted(program) + "; echo \"status $?\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096];
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  const std::string pid = std::to_string(std::stoi(line));
  bool signalled = false;
  std::string last;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    last = line;
    // The second picture's first step: the first picture is written.
    if (!signalled && last.find("2/" + std::to_string(kPictures)) != std::string::npos) {
      ASSERT_EQ(std::system(("kill -" + std::string(GetParam()) + " " + pid).c_str()), 0);
      signalled = true;
    }
  }
  pclose(pipe);
  ASSERT_TRUE(signalled);
  // 130 as for a shell tool stopped by Ctrl-C; 128 + the signal's number when the signal ended
  // the program instead of stopping the job.
  EXPECT_EQ(last, "status 130\n");
  EXPECT_NE(test::Slurp(drive.Root() + ".err").find("stopped before the end"), std::string::npos);

  auto written = std::make_unique<ZelPictureDocument>();
  ASSERT_EQ(written->Load("C:\\A\\RS_trip.zel"), AlbumResult::kDone);
  EXPECT_GE(written->Count(), 1u);
  EXPECT_LT(written->Count(), static_cast<std::uint32_t>(kPictures));
  for (std::uint32_t i = 0; i < written->Count(); ++i) {
    DibImage picture;
    EXPECT_EQ(LoadDibFile(*written->GetItemPath(i), nullptr, 0, picture), LoadResult::kLoaded) << i;
  }
  for (const auto& entry : std::filesystem::directory_iterator(drive.HostPath("A"))) {
    EXPECT_EQ(entry.path().extension().string() == ".tmp", false) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values("INT", "TERM", "HUP"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zel
