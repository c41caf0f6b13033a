// Albums, pictures and plug-ins must be regular files: a pipe or a device named like one is
// refused at once. Each run has its time limit (cli_runner.h), so a run that blocks fails here
// instead of hanging the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imageout/picture_writer.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

class NotAFileTest : public ::testing::Test {
 protected:
  // Folder A is the working folder of every case. Failing here stops the test before a pipe is
  // made in a folder that does not exist.
  void SetUp() override { ASSERT_TRUE(drive_.MakeDir("A")); }

  // A named pipe nobody writes to: opening it for reading waits for ever.
  void MakePipe(std::string_view relative) const {
    // HostPath turns the drive-relative name, written with backslashes, into a host path, and
    // Quoted protects it from the shell, since the temporary root may hold characters the shell
    // would split on.
    const std::string command = "mkfifo " + test::Quoted(drive_.HostPath(relative));
    // std::system gives 0 only when the shell ran mkfifo and it succeeded. An ASSERT in a void
    // helper returns from the helper only, so the calling test goes on and fails at its own
    // checks.
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Writes a small, real BMP through the program's own writer, so the file is a readable picture.
  // programPath is a drive path such as C:\A\p.bmp, not a host path.
  void WriteBmp(const std::string& programPath) const {
    const DibImage image = MakeDib(8, 6, 24, 0);
    ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, programPath, nullptr, 0, image),
              WriteResult::kWritten);
  }

  // Environment entries are "NAME=value" strings, as the plug-in test passes them. The default
  // empty list adds nothing to the run.
  test::CliRun Cli(std::vector<std::string> args, std::vector<std::string> environment = {}) {
    return test::RunCliOn(drive_, std::move(args), environment);
  }

  testkit::TempDrive drive_{'C'};
};

TEST_F(NotAFileTest, AnAlbumThatIsAPipeOrADeviceIsRefused) {
  MakePipe("A\\pipe.zel");
  // The pipe is reached through the drive, the two devices by host path. Each is named like an
  // album but is not a regular file, so both commands must refuse all three.
  for (const char* album : {"C:\\A\\pipe.zel", "/dev/zero", "/dev/null"}) {
    for (const char* command : {"info", "title"}) {
      const test::CliRun run = Cli({command, album});
      // Status 1 with a non-empty message means a refusal. The command and album are streamed with
      // the message, so a failing check tells which pair failed.
      EXPECT_EQ(run.status, 1) << command << " " << album << ": " << run.err;
      EXPECT_NE(run.err, "") << command << " " << album;
    }
  }
  // convert must refuse before it creates its output. The Exists check shows that no partial
  // out.zel was left behind.
  const test::CliRun convert = Cli({"convert", "C:\\A\\pipe.zel", "C:\\A\\out.zel"});
  EXPECT_EQ(convert.status, 1) << convert.err;
  EXPECT_FALSE(drive_.Exists("A\\out.zel"));
}

// The order p, pipe, q puts the pipe between two good pictures, so the run shows that work goes on
// past a picture that fails.
TEST_F(NotAFileTest, APictureThatIsAPipeFailsAndTheOthersAreWritten) {
  WriteBmp("C:\\A\\p.bmp");
  MakePipe("A\\pipe.bmp");
  WriteBmp("C:\\A\\q.bmp");
  ZelPictureDocument album;
  for (const char* name : {"p.bmp", "pipe.bmp", "q.bmp"}) {
    // AddItem accepts the pipe's path, so the album is built and saved, and the refusal can only
    // come from the command reading it. kNoItem marks an item that was not added.
    ASSERT_NE(album.AddItem(std::string("C:\\A\\") + name), ZelDocument::kNoItem);
  }
  ASSERT_EQ(album.Save(std::string_view("C:\\A\\trip.zel")), AlbumResult::kDone);

  // With no --out, the pictures are written beside the album in folder A, under the default
  // numbered names.
  const test::CliRun run = Cli({"resize", "C:\\A\\trip.zel", "--format", "bmp"});
  EXPECT_EQ(run.status, 1) << run.err;
  // "2 of 3": only the pipe, picture 2 in the 1-based count of the messages, failed. Status is
  // still 1 because one picture failed.
  EXPECT_NE(run.out.find("Wrote 2 of 3 pictures"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("picture 2"), std::string::npos) << run.err;
  // Only two pictures were written and both names exist, so the failed item left no gap in the
  // numbering.
  EXPECT_TRUE(drive_.Exists("A\\OutGrp00000.bmp"));
  EXPECT_TRUE(drive_.Exists("A\\OutGrp00001.bmp"));

  // The single-picture command refuses the pipe in the same way, and the output it was given is
  // not created.
  const test::CliRun one = Cli({"picture", "C:\\A\\pipe.bmp", "C:\\A\\one.bmp"});
  EXPECT_EQ(one.status, 1) << one.err;
  EXPECT_FALSE(drive_.Exists("A\\one.bmp"));
}

TEST_F(NotAFileTest, APictureThatIsNotAFileIsNamedForWhatItIs) {
  MakePipe("A\\pipe.bmp");
  ASSERT_TRUE(drive_.MakeDir("A\\folder.bmp"));
  // Each case pairs a path with the reason its message must give. The last case is an ordinary
  // missing file, so the reasons must tell a pipe, a folder, a device and an absent file apart.
  const struct {
    std::string picture;
    std::string why;
  } cases[] = {
      {"C:\\A\\pipe.bmp", "it is a pipe (FIFO), not a file"},
      {"C:\\A\\folder.bmp", "it is a folder, not a file"},
      {"/dev/null", "it is a device, not a file"},
      {"/dev/stdin", "it is a device, not a file"},  // the runs read from /dev/null
      {"C:\\A\\missing.bmp", "the file is missing"},
  };
  ZelPictureDocument album;
  // Every path, missing or not, is added. A refused add stops the test here, before the album is
  // saved.
  for (const auto& c : cases) ASSERT_NE(album.AddItem(c.picture), ZelDocument::kNoItem);
  ASSERT_EQ(album.Save(std::string_view("C:\\A\\trip.zel")), AlbumResult::kDone);

  // --quiet keeps progress off, so stderr holds only the failure lines, which are compared whole
  // below.
  const test::CliRun job = Cli({"resize", "C:\\A\\trip.zel", "--quiet"});
  EXPECT_EQ(job.status, 1);
  std::string expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Messages count items from 1 while GetItemPath takes a 0-based index. The path is read back
    // from the album, not copied from cases. For example, index 0 gives "zelresize-cli: picture 1
    // (<path>) could not be read: it is a pipe (FIFO), not a file".
    expected += "zelresize-cli: picture " + std::to_string(i + 1) + " (" +
                std::string(album.GetItemPath(static_cast<std::uint32_t>(i)).value_or("")) +
                ") could not be read: " + cases[i].why + "\n";
  }
  // Exact equality: one line for each item, in album order, and nothing else.
  EXPECT_EQ(job.err, expected);

  for (const auto& c : cases) {
    // The picture command names the path as it was typed, with no item number before it.
    const test::CliRun one = Cli({"picture", c.picture, "C:\\A\\one.jpg"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.err, "zelresize-cli: " + c.picture + ": could not be read: " + c.why + "\n");
  }
}

// A written picture or album whose name is a pipe nobody reads fails instead of waiting.
TEST_F(NotAFileTest, AnOutputThatIsAPipeWithoutAReaderFails) {
  WriteBmp("C:\\A\\p.bmp");
  MakePipe("A\\out.bmp");
  // Opening a pipe that has no reader for writing would block. The run must end with status 1
  // within its time limit rather than wait.
  const test::CliRun run = Cli({"picture", "C:\\A\\p.bmp", "C:\\A\\out.bmp"});
  EXPECT_EQ(run.status, 1) << run.err;
}

// Start-up does not wait on a pipe named like a plug-in, and the plug-ins beside it still load.
TEST_F(NotAFileTest, APluginThatIsAPipeIsPassedOver) {
  // The plug-in folder sits under the common files folder that ZELRESIZE_COMMON_FILES points to in
  // the run below. a.spi is the pipe and b.spi a real plug-in.
  ASSERT_TRUE(drive_.MakeDir("common\\ruduzir\\plugin"));
  MakePipe("common\\ruduzir\\plugin\\a.spi");
  // ZEL_CLI_PATH and ZEL_SAMPLE_DIR are set by the build. The plug-in copied is the one built
  // beside the program.
  const std::filesystem::path programs = std::filesystem::path(ZEL_CLI_PATH).parent_path();
  std::filesystem::copy_file(programs / "zelpng.spi",
                             drive_.HostPath("common/ruduzir/plugin/b.spi"));
  std::filesystem::copy_file(std::filesystem::path(ZEL_SAMPLE_DIR) / "sunset.png",
                             drive_.HostPath("A/sunset.png"));

  // The environment value is a host path, not a drive path, because it is read from the
  // environment and not through the drive mapping.
  const test::CliRun run = Cli({"picture", "C:\\A\\sunset.png", "C:\\A\\sunset.bmp"},
                               {"ZELRESIZE_COMMON_FILES=" + drive_.HostPath("common")});
  // Status 0 and a written BMP show that start-up neither blocked on the pipe nor failed because
  // of it.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(drive_.Exists("A\\sunset.bmp"));
}

}  // namespace
}  // namespace zel
