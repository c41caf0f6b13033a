// What zelresize-cli may write over: only files it was told to, spelled as typed, never the file it
// reads. Every refused run leaves every file of the drive as it was, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Fixture: an album of one picture and some files of the user's, on a temporary drive C:. The
// refusal cases must leave all of them unchanged.
class OverwriteRefusalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An album of one picture, and files of the user's beside it.
    ASSERT_TRUE(drive_.MakeDir("A"));
    ASSERT_EQ(
        WritePictureFile(OutputFormat::kBmp, "C:\\A\\p.bmp", nullptr, 0, MakeDib(8, 6, 24, 0)),
        WriteResult::kWritten);
    // trip.zel and old.zel are saved from the same document. That makes old.zel a real album,
    // which convert --replace may replace.
    ZelPictureDocument album;
    album.SetTitle("Trip");
    ASSERT_NE(album.AddItem("C:\\A\\p.bmp"), ZelDocument::kNoItem);
    ASSERT_EQ(album.Save(std::string_view("C:\\A\\trip.zel")), AlbumResult::kDone);
    ASSERT_EQ(album.Save(std::string_view("C:\\A\\old.zel")), AlbumResult::kDone);
    // Files of the user's that must never change. notes.zel ends in .zel but is not an album, and
    // mine.bmp is not a valid picture.
    ASSERT_TRUE(drive_.WriteFile("A\\photo.jpg", std::string("\xFF\xD8 a camera's picture")));
    ASSERT_TRUE(drive_.WriteFile("A\\notes.zel", std::string("notes, not an album")));
    ASSERT_TRUE(drive_.WriteFile("A\\mine.bmp", std::string("mine")));
  }

  test::CliRun Cli(std::vector<std::string> args) {
    return test::RunCliOn(drive_, std::move(args));
  }

  // Every entry of the drive.
  std::map<std::string, std::string> Snapshot() const { return test::Snapshot(drive_.Root()); }

  // Runs each case and expects it refused with its status, a message holding its words, and the
  // drive unchanged.
  struct Refusal {
    // The command line, without the program name, given to RunCliOn.
    std::vector<std::string> args;
    // 2 for usage errors found from the arguments, 1 for refusals found on the drive.
    int status;
    std::vector<std::string> words;  // in the message on stderr
  };
  // SCOPED_TRACE adds the joined command line to every failure in the case. A fresh snapshot
  // before each run keeps the cases independent.
  void ExpectRefused(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
      std::string line;
      for (const std::string& arg : c.args) line += arg + " ";
      SCOPED_TRACE(line);
      const auto before = Snapshot();
      const test::CliRun run = Cli(c.args);
      EXPECT_EQ(run.status, c.status) << run.err;
      for (const std::string& words : c.words) {
        EXPECT_NE(run.err.find(words), std::string::npos) << words << "\n" << run.err;
      }
      // Whole-drive equality: any entry created, removed or changed fails the case.
      EXPECT_EQ(Snapshot(), before);
    }
  }

  // Links are made on the host with absolute host targets, so the program must see through a
  // symlink or a hard link to find that two names mean one file.
  void Link(const char* link, const char* target, bool hard = false) {
    if (hard) {
      fs::create_hard_link(drive_.HostPath(target), drive_.HostPath(link));
    } else {
      fs::create_symlink(drive_.HostPath(target), drive_.HostPath(link));
    }
  }

  testkit::TempDrive drive_{'C'};
};

TEST_F(OverwriteRefusalsTest, ConvertReplacesOnlyAnAlbumAndOnlyWithReplace) {
  // same.zel is a symlink to trip.zel, a second name for the album that is read.
  Link("A/same.zel", "A/trip.zel");
  ASSERT_TRUE(drive_.MakeDir("A\\folder.zel"));
  // Refused: a non-.zel name even with --replace; "copy" with no extension; a .zel file that is
  // not an album; an existing album without --replace; a folder; and the source album itself, by
  // its own name, through the symlink, or through a ".." path.
  ExpectRefused({
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\photo.jpg", "--replace"},
       1,
       {"C:\\A\\photo.jpg: an album's name ends in .zel; nothing written"}},
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\copy"}, 1, {"ends in .zel"}},
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\notes.zel", "--replace"},
       1,
       {"C:\\A\\notes.zel: the file is not a Zel album, which --replace alone may replace"}},
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\old.zel"},
       1,
       {"C:\\A\\old.zel: the file exists already (--replace replaces an album)"}},
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\folder.zel", "--replace"},
       1,
       {"a folder has that name"}},
      // The album read is never the file written, by whatever name.
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\trip.zel", "--replace"},
       1,
       {"C:\\A\\trip.zel: that is the album C:\\A\\trip.zel itself"}},
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\same.zel", "--replace"}, 1, {"itself"}},
      {{"convert", "C:\\A\\same.zel", "C:\\A\\..\\A\\trip.zel", "--replace"}, 1, {"itself"}},
  });

  // After every refusal, the allowed case: old.zel is an album and --replace is given.
  const test::CliRun replaced = Cli({"convert", "C:\\A\\trip.zel", "C:\\A\\old.zel", "--replace"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  auto written = std::make_unique<ZelPictureDocument>();
  ASSERT_EQ(written->Load("C:\\A\\old.zel"), AlbumResult::kDone);
  // The reloaded album reports its new path and still lists p.bmp.
  EXPECT_EQ(written->GetFileName(), "C:\\A\\old.zel");
  EXPECT_EQ(written->GetItemPath(0), "C:\\A\\p.bmp");
  // An upper-case .ZEL extension is accepted, and a new name needs no --replace.
  EXPECT_EQ(Cli({"convert", "C:\\A\\trip.zel", "C:\\A\\new.ZEL"}).status, 0);
  EXPECT_TRUE(drive_.Exists("A\\new.ZEL"));
}

TEST_F(OverwriteRefusalsTest, PictureNeverWritesOverItsSourceAndAsksBeforeReplacing) {
  // soft.bmp and hard.bmp both name p.bmp's data. The last "itself" case reads through one link
  // and writes through the other.
  Link("A/soft.bmp", "A/p.bmp");
  Link("A/hard.bmp", "A/p.bmp", /*hard=*/true);
  ExpectRefused({
      {{"picture", "C:\\A\\p.bmp", "C:\\A\\p.bmp", "--yes"},
       1,
       {"C:\\A\\p.bmp: that is the picture C:\\A\\p.bmp itself; give another name; nothing "
        "written"}},
      {{"picture", "C:\\A\\p.bmp", "c:\\a\\P.BMP", "--yes"}, 1, {"itself"}},
      {{"picture", "C:\\A\\p.bmp", "C:\\A\\soft.bmp", "--yes"}, 1, {"itself"}},
      {{"picture", "C:\\A\\p.bmp", "C:\\A\\hard.bmp", "--yes"}, 1, {"itself"}},
      {{"picture", "C:\\A\\soft.bmp", "C:\\A\\hard.bmp", "--yes"}, 1, {"itself"}},
      // Another file is replaced only when the answer is yes; a script has nobody to ask.
      {{"picture", "C:\\A\\p.bmp", "C:\\A\\mine.bmp"},
       1,
       {"1 of 1 output files exists: C:\\A\\mine.bmp. Overwrite it? no (no terminal to ask; pass "
        "--yes to overwrite)",
        "Existing files were not overwritten. Nothing was written."}},
      {{"picture", "C:\\A\\p.bmp", "C:\\A\\mine.bmp", "--no"},
       1,
       {"1 of 1 output files exists: C:\\A\\mine.bmp. Overwrite it? no\n"}},
  });

  // With --yes, the question is still printed, with its answer echoed as yes.
  const test::CliRun replaced = Cli({"picture", "C:\\A\\p.bmp", "C:\\A\\mine.bmp", "--yes"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_NE(replaced.err.find("Overwrite it? yes"), std::string::npos) << replaced.err;
  DibImage written;
  // mine.bmp held plain text before, so loading it as a picture shows that it was replaced.
  EXPECT_TRUE(IsLoaded(LoadDibFile("C:\\A\\mine.bmp", nullptr, 0, written)));
}

TEST_F(OverwriteRefusalsTest, TheNewAlbumsNameEndsInZelAndIsNeverAPicture) {
  // .zel names that are links to the album's picture.
  Link("A/soft.zel", "A/p.bmp");
  Link("A/hard.zel", "A/p.bmp", /*hard=*/true);
  // A name not ending in .zel is a usage error, status 2, found from the arguments alone. The
  // links give status 1, because they are found only by looking at the drive.
  ExpectRefused({
      {{"resize", "C:\\A\\trip.zel", "--album-name", "OutGrp00000.jpg", "--yes"},
       2,
       {"--album-name: expected a name ending in .zel, not 'OutGrp00000.jpg'"}},
      {{"resize", "C:\\A\\trip.zel", "--album-name", "trip", "--yes"}, 2, {"ending in .zel"}},
      {{"resize", "C:\\A\\trip.zel", "--album-name", "soft.zel", "--yes"},
       1,
       {"These output files are pictures of the album:\n  C:\\A\\soft.zel"}},
      {{"resize", "C:\\A\\trip.zel", "--album-name", "hard.zel", "--yes"}, 1, {"C:\\A\\hard.zel"}},
  });
  // No --out, so Small.ZEL is written beside the album in A. Its upper-case extension is accepted.
  const test::CliRun made =
      Cli({"resize", "C:\\A\\trip.zel", "--format", "bmp", "--album-name", "Small.ZEL"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(drive_.Exists("A\\Small.ZEL"));
}

// Lookups ignore letter case as on Windows, but a name typed for a command to write is the name
// the user meant: another file or folder that differs from it only in case is never written into.
TEST_F(OverwriteRefusalsTest, TypedOutputNamesMatchOnlyTheirOwnLetterCase) {
  ASSERT_TRUE(drive_.MakeDir("small2"));
  // rs_trip.zel now exists in lower case, so RS_Trip.zel differs from it only in case.
  ASSERT_EQ(Cli({"convert", "C:\\A\\trip.zel", "C:\\A\\rs_trip.zel"}).status, 0);
  // Refusals name the entry that exists as its drive path followed by its host path in
  // parentheses.
  const std::string small2 = "C:\\small2 (" + drive_.HostPath("small2") + ")";
  // Every case types a name that differs from an existing file or folder only in letter case,
  // either the name itself or a parent folder such as C:\a. Each is a usage error, status 2.
  ExpectRefused({
      {{"resize", "C:\\A\\trip.zel", "--out", "C:\\SMALL2", "--yes"},
       2,
       {"--out C:\\SMALL2: only " + small2 +
        " exists, in other letter case, which is another name here; nothing written"}},
      {{"resize", "C:\\A\\trip.zel", "--out", "C:\\Small2\\sub", "--yes"}, 2, {small2}},
      {{"resize", "C:\\A\\trip.zel", "--album-name", "RS_Trip.zel", "--yes"},
       2,
       {"--album-name RS_Trip.zel: only C:\\A\\rs_trip.zel ("}},
      {{"picture", "C:\\A\\p.bmp", "C:\\A\\MINE.bmp", "--yes"},
       2,
       {"C:\\A\\MINE.bmp: only C:\\A\\mine.bmp ("}},
      {{"picture", "C:\\A\\p.bmp", "C:\\SMALL2\\p.bmp", "--yes"}, 2, {small2}},
      {{"convert", "C:\\A\\trip.zel", "C:\\A\\OLD.zel", "--replace"},
       2,
       {"C:\\A\\OLD.zel: only C:\\A\\old.zel ("}},
      {{"new", "C:\\a\\old.zel", "C:\\A\\p.bmp", "--replace"}, 2, {"C:\\a\\old.zel: only C:\\A ("}},
  });

  // The exact spelling wins where both exist, and a new name is made as typed.
  ASSERT_TRUE(drive_.MakeDir("SMALL2"));
  // Once SMALL2 also exists, --out C:\SMALL2 uses it. Fresh does not exist and is created as
  // typed.
  for (const char* folder : {"SMALL2", "Fresh"}) {
    const test::CliRun run = Cli(
        {"resize", "C:\\A\\trip.zel", "--format", "bmp", "--out", std::string("C:\\") + folder});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(drive_.Exists(std::string(folder) + "\\OutGrp00000.bmp")) << folder;
  }
  // Nothing went into the lower-case folder, and no lower-case "fresh" was made.
  EXPECT_TRUE(fs::is_empty(drive_.HostPath("small2")));
  EXPECT_FALSE(drive_.Exists("fresh"));
}

// The pictures and the album that exist are named in one question, so that one answer decides.
TEST_F(OverwriteRefusalsTest, OneQuestionNamesThePicturesAndTheAlbum) {
  // The first run writes OutGrp00000.bmp and RS_trip.zel beside the album. Rewriting the picture
  // with known bytes then means both outputs exist and the later overwrite can be detected.
  ASSERT_EQ(Cli({"resize", "C:\\A\\trip.zel", "--format", "bmp"}).status, 0);
  ASSERT_TRUE(drive_.WriteFile("A\\OutGrp00000.bmp", std::string("old picture")));
  const std::string question =
      "1 of 1 output files exists, C:\\A\\OutGrp00000.bmp, and so does the album "
      "C:\\A\\RS_trip.zel: overwrite them?";
  // --no answers the single combined question. The run fails with status 1 and the drive is
  // unchanged.
  ExpectRefused({{{"resize", "C:\\A\\trip.zel", "--format", "bmp", "--no"},
                  1,
                  {question + " no\nzelresize-cli: Existing files were not overwritten."}}});

  // The terminal half needs script(1). GTEST_SKIP ends the test after the --no half has run.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  // One "y" typed on a terminal, as a person answers.
  const std::string cli = test::Quoted(ZEL_CLI_PATH) + " --drive C=" + drive_.Root() +
                          " resize 'C:\\A\\trip.zel' --format bmp";
  const std::string session = drive_.Root() + ".session";
  // timeout kills the run after kCliSeconds, and -k sends a kill 5 seconds later if it is still
  // running. env -u keeps the test's message-language variables from reaching the program. The
  // session's screen output goes to the session file.
  const int status = std::system(("printf 'y\\n' | timeout -k 5 " +
                                  std::to_string(test::kCliSeconds) + " script -qec " +
                                  test::Quoted("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES " + cli) +
                                  " /dev/null >" + test::Quoted(session))
                                     .c_str());
  const std::string shown = test::Slurp(session);
  EXPECT_EQ(status, 0) << shown;
  // The prompt ends in [y/N], shown on a terminal only.
  EXPECT_NE(shown.find(question + " [y/N]"), std::string::npos) << shown;
  // "verwrite" matches both "Overwrite" and "overwrite", so finding neither after the first
  // question shows that no second question was asked.
  EXPECT_EQ(shown.find("verwrite", shown.find(question) + question.size()), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Nothing was written"), std::string::npos) << shown;
  // The single "y" replaced the picture, so the known bytes are gone.
  EXPECT_NE(drive_.ReadFile("A\\OutGrp00000.bmp"), "old picture");
}

}  // namespace
}  // namespace zel
