// Albums made on Windows, used here: an album copied with its pictures finds them under its new
// folder, and the drive letters a user maps are remembered in the settings file that both
// programs read, changed with `zelresize-cli drive`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imagein/dib_image.h"
#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "tests/album/zel_bytes.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

std::int32_t WidthOf(const std::string& path) {
  DibImage image;
  return IsLoaded(LoadDibFile(path, nullptr, 0, image)) ? image.Width() : 0;
}

// The album C:\a\x.zel of a Windows machine, copied with its pictures to D:\copy; C: is mapped to
// nothing. C:\b\p3.jpg lay outside the album's folder.
class MovedAlbumCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive.WriteFile("copy\\x.zel", album));
    for (const auto& [path, width] : {std::pair{"copy\\p1.jpg", 32}, {"copy\\sub\\p2.jpg", 48}}) {
      ASSERT_TRUE(drive.MakeDir(std::string(platform::DirectoryPart(path))));
      ASSERT_EQ(WritePictureFile(OutputFormat::kJpeg, drive.ProgramPath(path), nullptr, 0,
                                 MakeDib(width, 24, 24, 0)),
                WriteResult::kWritten);
    }
  }
  test::CliRun Cli(std::vector<std::string> args) { return test::RunCliOn(drive, std::move(args)); }

  testkit::TempDrive drive{'D'};
  const test::Bytes album = test::ZelFile(
      test::HeaderParams(0, "Trip", "C:\\a\\x.zel"),
      {test::ItemParams(1, "C:\\a\\p1.jpg"), test::ItemParams(1, "C:\\a\\sub\\p2.jpg"),
       test::ItemParams(1, "C:\\b\\p3.jpg")});
};

TEST_F(MovedAlbumCommandsTest, InfoShowsWhereEachPictureWasFound) {
  const test::CliRun run = Cli({"info", "D:\\copy\\x.zel"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("item 1: C:\\a\\p1.jpg\n  found at: D:\\copy\\p1.jpg\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("item 2: C:\\a\\sub\\p2.jpg\n  found at: D:\\copy\\sub\\p2.jpg\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("item 3: C:\\b\\p3.jpg\n  caption:"), std::string::npos) << run.out;

  const test::CliRun json = Cli({"info", "D:\\copy\\x.zel", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"path\": \"C:\\\\a\\\\p1.jpg\",\n      \"found\": "
                          "\"D:\\\\copy\\\\p1.jpg\",\n      \"hostPath\": "),
            std::string::npos)
      << json.out;
}

TEST_F(MovedAlbumCommandsTest, TheJobResizesThePicturesFoundAndLeavesTheAlbumAsItWas) {
  for (const char* jobs : {"1", "2"}) {
    const test::CliRun run = Cli({"resize", "D:\\copy\\x.zel", "--out", "D:\\out", "--format",
                                  "bmp", "--yes", "--jobs", jobs});
    EXPECT_EQ(run.status, 1) << run.err;  // the third picture is missing, as it was
    EXPECT_NE(run.out.find("Wrote 2 of 3 pictures"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("picture 3 (C:\\b\\p3.jpg)"), std::string::npos) << run.err;
    // Halved, as the job's start values say.
    EXPECT_EQ(WidthOf("D:\\out\\OutGrp00000.bmp"), 16) << jobs;
    EXPECT_EQ(WidthOf("D:\\out\\OutGrp00001.bmp"), 24) << jobs;
  }
  // Read and written back in place, the album keeps every byte.
  const test::CliRun set = Cli({"set", "D:\\copy\\x.zel", "--title", "Trip"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(drive.ReadFile("copy\\x.zel"), std::string(album.begin(), album.end()));
}

// The settings file of a test of its own, and the drive it maps.
class DriveSettingsTest : public ::testing::Test {
 protected:
  std::string SettingsFile() const { return config.Root() + "/zelresize/drives"; }
  std::vector<std::string> Environment() const { return {"XDG_CONFIG_HOME=" + config.Root()}; }
  test::CliRun Cli(std::vector<std::string> args) {
    return test::RunCli(config.Root() + ".run", args, Environment());
  }
  std::string Settings() const { return test::Slurp(SettingsFile()); }

  testkit::TempDrive config{'K'};
  testkit::TempDrive photos{'L'};
};

TEST_F(DriveSettingsTest, ARememberedDriveIsMappedAtEveryStart) {
  ASSERT_TRUE(photos.WriteFile("A\\album.zel", test::WorkedExample()));
  platform::UnmapDrive('C');
  const test::CliRun before = Cli({"title", "C:\\A\\album.zel"});
  EXPECT_EQ(before.status, 1);

  const test::CliRun add = Cli({"drive", "c:", photos.Root() + "/"});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, "drive C: is " + photos.Root() + ", remembered in " + SettingsFile() + "\n");
  EXPECT_EQ(Settings(),
            "# Drive letters of ZelResize: one LETTER=FOLDER per line, as C=/mnt/win/c.\n"
            "C=" +
                photos.Root() + "\n");

  const test::CliRun after = Cli({"title", "C:\\A\\album.zel"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, "title: Trip\ncover: C:\\A\\p.jpg\n");

  // ZELRESIZE_DRIVES and --drive still have the last word for one run, and the table says so.
  std::vector<std::string> environment = Environment();
  environment.push_back("ZELRESIZE_DRIVES=D=/srv");
  const test::CliRun table =
      test::RunCli(config.Root() + ".run", {"drive", "--drive", "E=/mnt/e"}, environment);
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out, "C: " + photos.Root() +
                           "\n"
                           "D: /srv (this run only)\n"
                           "E: /mnt/e (this run only)\n"
                           "Z: / (built in)\n");
  EXPECT_EQ(Cli({"drive", "C"}).out, "C: " + photos.Root() + "\n");
}

TEST_F(DriveSettingsTest, ChangesKeepTheOtherLinesOfTheFile) {
  ASSERT_TRUE(config.WriteFile("zelresize\\drives",
                               std::string("# mine\nD=/data\nE=/old\n\nnonsense\nE=/older\n")));
  const test::CliRun listed = Cli({"drive"});
  EXPECT_EQ(listed.status, 0);
  // A line that is no mapping is told of and left out; the others are taken.
  EXPECT_EQ(listed.err, "zelresize-cli: warning: " + SettingsFile() +
                            ", line 5: not a letter, '=' and an absolute folder; left out\n");
  EXPECT_NE(listed.out.find("D: /data\nE: /older\n"), std::string::npos) << listed.out;

  ASSERT_EQ(Cli({"drive", "e", "/mnt/e/"}).status, 0);
  EXPECT_EQ(Settings(), "# mine\nD=/data\nE=/mnt/e\n\nnonsense\n");
  const test::CliRun removed = Cli({"drive", "--remove", "D"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "drive D: is no longer remembered in " + SettingsFile() + "\n");
  EXPECT_EQ(Settings(), "# mine\nE=/mnt/e\n\nnonsense\n");

  const test::CliRun again = Cli({"drive", "--remove", "D:"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "zelresize-cli: warning: " + SettingsFile() +
                           ", line 4: not a letter, '=' and an absolute folder; left out\n"
                           "zelresize-cli: drive D: is not remembered in " +
                           SettingsFile() + "; nothing changed\n");
}

TEST_F(DriveSettingsTest, AFolderIsTakenAsThisMachineNamesIt) {
  // Any name of this machine will do, whether or not album text could hold it; a relative one is
  // taken from the current folder; one that does not exist yet is remembered with a warning.
  const std::string cafe = photos.Root() + "/café";
  ASSERT_TRUE(std::filesystem::create_directory(cafe));
  ASSERT_EQ(Cli({"drive", "M", cafe}).status, 0);
  const test::CliRun relative =
      test::RunCli(config.Root() + ".run", {"drive", "N", "here"}, Environment());
  EXPECT_EQ(relative.status, 0);
  EXPECT_NE(relative.err.find("warning: "), std::string::npos) << relative.err;
  const std::string settings = Settings();
  EXPECT_NE(settings.find("M=" + cafe + "\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("N=/"), std::string::npos) << settings;
  EXPECT_NE(settings.find("/here\n"), std::string::npos) << settings;
}

TEST_F(DriveSettingsTest, WrongArgumentsChangeNothing) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"drive", "CD", "/x"},
       2,
       "zelresize-cli: CD: not a drive letter (see 'zelresize-cli drive --help')\n"},
      {{"drive", "--remove", "1"},
       2,
       "zelresize-cli: 1: not a drive letter (see 'zelresize-cli drive --help')\n"},
      {{"drive", "C", "/x", "--remove", "C"},
       2,
       "zelresize-cli: --remove takes one drive letter and no folder (see 'zelresize-cli drive "
       "--help')\n"},
      {{"drive", "Q"}, 1, "zelresize-cli: drive Q: is not mapped\n"},
  };
  for (const auto& c : cases) {
    const test::CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[1];
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(config.Exists("zelresize"));

  // A settings folder that may not be written: the file stays as it was, and says why.
  ASSERT_TRUE(config.WriteFile("zelresize\\drives", std::string("D=/data\n")));
  namespace fs = std::filesystem;
  const fs::path folder = config.Root() + "/zelresize";
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
  // (Whoever may write anywhere, as root may, is not refused.)
  const bool refusable = !std::ofstream(folder / "probe").is_open();
  const test::CliRun refused = Cli({"drive", "E", "/mnt/e"});
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  if (refusable) {
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "zelresize-cli: " + SettingsFile() + " could not be written (Permission denied)\n");
    EXPECT_EQ(Settings(), "D=/data\n");
  }
}

}  // namespace
}  // namespace zel
