// The batch job on real files, one picture at a time.
#include "job/batch_job.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imagein/bmp_reader.h"
#include "imageproc/working_memory.h"
#include "job/job_texts.h"
#include "platform/host.h"
#include "tests/job/batch_job_fixture.h"
#include "tests/testkit/unusual_entries.h"

namespace zel {
namespace {

using testkit::TempDrive;

// With the settings the fixture gives, 640 x 480 is halved to 320 x 240. The progress window opens
// and closes once, and the final status is held once.
TEST_F(BatchJobTest, PercentHalvesAndListsTheWrittenPicture) {
  settings.outputFormat = OutputFormat::kBmp;
  AddPicture("a.bmp", 640, 480);
  EXPECT_EQ(Run(), 1);
  ExpectOneWrittenPicture(320, 240);
  EXPECT_EQ(summary.saved, 1u);
  EXPECT_TRUE(summary.failures.empty());
  EXPECT_EQ(ui.opened, 1);
  EXPECT_EQ(ui.closed, 1);
  EXPECT_EQ(ui.held, 1);
}

TEST_F(BatchJobTest, TurnedPictureIsWrittenTurnedAndListedWithCodeZero) {
  settings.outputFormat = OutputFormat::kBmp;
  // Transform code 1 is the clockwise turn, so 640 x 480 is written as 240 x 320.
  AddPicture("a.bmp", 640, 480, /*transform=*/1);
  ASSERT_EQ(Run(), 1);
  // The turn is already in the written pixels, so the written album lists the picture with code 0.
  EXPECT_EQ(ExpectOneWrittenPicture(240, 320)->GetTransformCode(0), 0);
}

TEST_F(BatchJobTest, SameSizeIsCopiedWithoutResampling) {
  settings.outputFormat = OutputFormat::kBmp;
  // At 100 percent the size stays 7 x 5, so the pixels are copied instead of resampled with method
  // 2.
  settings.targetWidth = 100;
  settings.resizeMethod = 2;
  AddPicture("a.bmp", 7, 5);
  ASSERT_EQ(Run(), 1);
  DibImage source, copy;
  ASSERT_EQ(ReadBmpFile("C:\\src\\a.bmp", source), LoadResult::kLoaded);
  ASSERT_EQ(ReadBmpFile("C:\\out\\OutGrp00000.bmp", copy), LoadResult::kLoaded);
  // The copy is a 24-bit upward BMP whose visible rows match the source byte for byte. The 7 * 3
  // bytes leave out row padding.
  EXPECT_EQ(copy.Info().biBitCount, 24);
  EXPECT_GT(copy.Info().biHeight, 0);
  for (std::uint32_t y = 0; y < 5; ++y) {
    EXPECT_EQ(0, std::memcmp(source.LineFromTop(y), copy.LineFromTop(y), 7 * 3)) << y;
  }
  // The resampler would have set up the bar during the resize step.
  for (const auto& [status, total] : ui.barRanges) {
    EXPECT_NE(status, Counter(1, 1) + std::string(job_text::kStepResize));
  }
}

TEST_F(BatchJobTest, NumbersCountOnlySavedPicturesFromTheStartNumber) {
  // Numbering starts at 7 and only saved pictures take a number: a.bmp gets 7, the missing item
  // none and c.bmp 8.
  settings.startNumber = 7;
  AddPicture("a.bmp");
  // Size 0 lists a path with no file behind it, which fails as not read.
  AddPicture("missing.bmp", 0);
  AddPicture("c.bmp");
  ASSERT_EQ(Run(), 1);
  EXPECT_TRUE(drive.Exists("out\\OutGrp00007.jpg"));
  EXPECT_TRUE(drive.Exists("out\\OutGrp00008.jpg"));
  EXPECT_FALSE(drive.Exists("out\\OutGrp00009.jpg"));
  const auto written = WrittenAlbum();
  ASSERT_EQ(written->Count(), 2u);
  EXPECT_EQ(written->GetItemPath(1).value(), "C:\\out\\OutGrp00008.jpg");
  ASSERT_EQ(summary.failures.size(), 1u);
  // A failure names its item by its index in the source album.
  EXPECT_EQ(summary.failures[0].item, 1u);
  EXPECT_EQ(summary.failures[0].reason, PictureFailure::kNotRead);
}

TEST_F(BatchJobTest, ExistingOutputIsAskedAboutFirstAndNoLeavesEverything) {
  AddPicture("a.bmp");
  AddPicture("b.bmp");
  // Of the two output names 00000 and 00001, one is taken, so the question says 1 of 2 and gives
  // that file as its example.
  ASSERT_TRUE(drive.WriteFile("out\\OutGrp00001.jpg", "keep"));
  ASSERT_TRUE(drive.WriteFile("out\\Resize.zel", "keep too"));
  // Answering No ends the job before the album question, before the progress window opens and
  // before any file is written.
  ui.answer = false;
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(ui.captions.size(), 1u);
  EXPECT_EQ(ui.captions[0], job_text::kCaptionExistSameFile);
  EXPECT_EQ(ui.questionFiles[0], "1/2 C:\\out\\OutGrp00001.jpg");
  EXPECT_EQ(ui.opened, 0);
  EXPECT_FALSE(drive.Exists("out\\OutGrp00000.jpg"));
  EXPECT_EQ(drive.ReadFile("out\\OutGrp00001.jpg").value(), "keep");
  EXPECT_EQ(drive.ReadFile("out\\Resize.zel").value(), "keep too");
}

TEST_F(BatchJobTest, BothQuestionsInOrderBeforeAnythingIsWritten) {
  AddPicture("a.bmp");
  // The first picture's name and the album's name are both taken, so both questions come, the
  // picture question first.
  ASSERT_TRUE(drive.WriteFile("out\\OutGrp00000.jpg", "old"));
  ASSERT_TRUE(drive.WriteFile("out\\Resize.zel", "old"));
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(ui.captions.size(), 2u);
  EXPECT_EQ(ui.captions[0], job_text::kCaptionExistSameFile);
  EXPECT_EQ(ui.captions[1], job_text::kCaptionExistSameZelFile);
  EXPECT_EQ(ui.questionFiles[1], "1/1 C:\\out\\Resize.zel");
  // Each question came while the progress window was not yet open.
  EXPECT_TRUE(ui.filesUntouchedWhenAsked);
  // Answering Yes lets the job replace the old picture.
  EXPECT_NE(drive.ReadFile("out\\OutGrp00000.jpg").value(), "old");

  // The album question alone, answered No.
  FakeUi second;
  // The second run starts at 1, whose name is free. Resize.zel now exists from the first run, so
  // only the album question comes.
  settings.startNumber = 1;
  second.answer = false;
  EXPECT_EQ(RunBatchJob(settings, album, second, state.cancelRequested), 0);
  ASSERT_EQ(second.captions.size(), 1u);
  EXPECT_EQ(second.captions[0], job_text::kCaptionExistSameZelFile);
  EXPECT_FALSE(drive.Exists("out\\OutGrp00001.jpg"));
}

TEST_F(BatchJobTest, StopDuringTheThirdOfFiveListsTwo) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"}) AddPicture(name);
  // The status line the third of five pictures shows when its resize step begins.
  const std::string stopAt = Counter(3, 5) + std::string(job_text::kStepResize);
  ui.onEvent = [&](const std::string& status, int) {
    // Raising the cancel flag there stops the third picture before it is saved.
    if (status == stopAt) state.cancelRequested = true;
  };
  ASSERT_EQ(Run(), 1);
  // The last status keeps the counter of the stopped picture, with the finished step.
  EXPECT_EQ(ui.statusLines.back(), Counter(3, 5) + std::string(job_text::kStepFinished));
  EXPECT_EQ(WrittenAlbum()->Count(), 2u);
  EXPECT_FALSE(drive.Exists("out\\OutGrp00002.jpg"));
  // A stop is recorded as stopped, not as a failure of the picture.
  EXPECT_TRUE(summary.stopped);
  EXPECT_TRUE(summary.failures.empty());
}

TEST_F(BatchJobTest, PictureStoppedInsideTheWriterLeavesNoFileAndNoNumber) {
  AddPicture("a.bmp");
  AddPicture("b.bmp");
  const std::string saving = Counter(2, 2) + std::string(job_text::kStepSave);
  ui.onEvent = [&](const std::string& status, int position) {
    // Bar position 5 or more during the second picture's save stops the writer partway.
    if (status == saving && position >= 5) state.cancelRequested = true;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_TRUE(drive.Exists("out\\OutGrp00000.jpg"));
  // The stopped picture leaves no file and takes no place in the album.
  EXPECT_FALSE(drive.Exists("out\\OutGrp00001.jpg"));
  EXPECT_EQ(WrittenAlbum()->Count(), 1u);
  EXPECT_EQ(summary.saved, 1u);
}

TEST_F(BatchJobTest, WriterFailureIsReportedAndNotListed) {
  AddPicture("a.bmp");
  // A folder where the output file should go, made once the job runs (the checks before it
  // refuse one): the writer cannot create the file.
  ui.onEvent = [&](const std::string&, int) {
    // The folder is made on the first UI event, after the checks before the job have passed.
    if (!drive.Exists("out\\OutGrp00000.jpg")) {
      EXPECT_TRUE(drive.MakeDir("out\\OutGrp00000.jpg"));
    }
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(summary.saved, 0u);
  ASSERT_EQ(summary.failures.size(), 1u);
  EXPECT_EQ(summary.failures[0].reason, PictureFailure::kNotWritten);
  // With nothing saved, no album is written.
  EXPECT_FALSE(drive.Exists("out\\Resize.zel"));
}

TEST_F(BatchJobTest, CoverFollowsItsPicture) {
  struct Case {
    const char* name;
    std::int32_t cover;
    int missing;  // item that cannot be read
    std::int32_t newCover;
  } cases[] = {{"cover after a failed item moves up", 2, 1, 1}, {"failed cover leaves 0", 2, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDrive fresh('C');
    ASSERT_TRUE(fresh.MakeDir("src"));
    // Clears the previous case's items, so each case lists exactly four.
    ASSERT_EQ(album.Clear(), 1);
    for (int i = 0; i < 4; ++i)
      AddPicture("p" + std::to_string(i) + ".bmp", i == c.missing ? 0 : 20, 10);
    album.SetCoverIndex(c.cover);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(WrittenAlbum()->GetCoverIndex(), c.newCover);
  }
}

TEST_F(BatchJobTest, APictureOnANetworkShareIsMissingAndTheOthersAreWritten) {
  AddPicture("a.bmp");
  // The share path becomes item 1 without any file being written for it.
  ASSERT_EQ(album.AddItem("\\\\server\\share\\x.bmp"), 1u);
  AddPicture("b.bmp");
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(summary.saved, 2u);
  ASSERT_EQ(summary.failures.size(), 1u);
  EXPECT_EQ(summary.failures[0].item, 1u);
  EXPECT_EQ(summary.failures[0].path, "\\\\server\\share\\x.bmp");
  EXPECT_EQ(summary.failures[0].reason, PictureFailure::kNotRead);
  EXPECT_EQ(summary.failures[0].loadResult, LoadResult::kNoSize);
  EXPECT_EQ(WrittenAlbum()->Count(), 2u);
}

TEST_F(BatchJobTest, NothingReadableWritesNoAlbum) {
  AddPicture("gone1.bmp", 0);
  AddPicture("gone2.bmp", 0);
  ASSERT_EQ(Run(), 1);
  // Run still returns 1 although nothing was written. No album file is made, and the final status
  // and hold show the job ran to its end.
  EXPECT_FALSE(drive.Exists("out\\Resize.zel"));
  EXPECT_EQ(ui.statusLines.back(), Counter(2, 2) + std::string(job_text::kStepFinished));
  EXPECT_EQ(ui.held, 1);
  EXPECT_EQ(summary.failures.size(), 2u);
}

TEST_F(BatchJobTest, ZeroTargetSizeSkipsThePicture) {
  // targetWidth is a percent: 1 % of 50 is 0, which cannot be written, while 1 % of 200 is 2.
  settings.targetWidth = 1;
  AddPicture("small.bmp", 50, 50);  // 1 % of 50 is 0
  AddPicture("large.bmp", 200, 200);
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(summary.failures.size(), 1u);
  EXPECT_EQ(summary.failures[0].reason, PictureFailure::kUnusableSize);
  // The large picture takes the first number, 00000, since the failed one took none.
  EXPECT_EQ(PictureSize("C:\\out\\OutGrp00000.jpg").width, 2);
}

// A picture whose turn or resize cannot get its working memory is a failure, not a picture written
// black or unturned; the next picture takes its number.
struct MemoryCase {
  const char* what;
  // The transform code given to the first picture.
  int transform;
  int percent;  // 100 keeps the size, so only the turn needs memory
};

// Lets gtest print a case by its description.
void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.what; }

class MemoryRunsOutTest : public BatchJobTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryRunsOutTest, ThePictureFailsAndTheNextIsWritten) {
  settings.outputFormat = OutputFormat::kBmp;
  settings.targetWidth = GetParam().percent;
  AddPicture("a.bmp", 40, 30, GetParam().transform);
  AddPicture("b.bmp", 20, 10);
  // Memory runs out during the first picture only.
  std::optional<detail::WorkingMemoryRefusal> noMemory;
  ui.onEvent = [&](const std::string& status, int) {
    if (status.starts_with(Counter(1, 2))) {
      // Made on the first matching event and kept through the first picture's later events.
      if (!noMemory) noMemory.emplace();
    } else {
      // Any other status, the second picture's included, drops the refusal, so the second picture
      // gets memory.
      noMemory.reset();
    }
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(summary.saved, 1u);
  ASSERT_EQ(summary.failures.size(), 1u);
  EXPECT_EQ(summary.failures[0].item, 0u);
  EXPECT_EQ(summary.failures[0].reason, PictureFailure::kOutOfMemory);
  // b.bmp is 20 x 10, so it becomes 10 x 5 at 50 percent and stays 20 x 10 at 100. Here side =
  // percent / 10 gives 5 or 10.
  const std::int32_t side = GetParam().percent / 10;  // b.bmp is 20 x 10
  // The second picture takes number 00000, since the failed one took none.
  ExpectOneWrittenPicture(2 * side, side);
  EXPECT_FALSE(drive.Exists("out\\OutGrp00001.bmp"));
}

INSTANTIATE_TEST_SUITE_P(EveryStepThatNeedsMemory, MemoryRunsOutTest,
                         ::testing::Values(MemoryCase{"resized", 0, 50},
                                           MemoryCase{"turned clockwise", 1, 100},
                                           MemoryCase{"turned 180 degrees", 2, 100},
                                           MemoryCase{"turned anticlockwise", 3, 100},
                                           MemoryCase{"reflected on the main diagonal", 4, 100},
                                           MemoryCase{"mirrored", 5, 100},
                                           MemoryCase{"reflected on the other diagonal", 6, 100},
                                           MemoryCase{"turned and resized", 1, 50}),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) {
                           // gtest test names may hold only letters, digits and underscores, so
                           // all other characters are dropped: "turned clockwise" becomes
                           // "turnedclockwise".
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST_F(BatchJobTest, EmptyAlbumDoesNothing) {
  // An empty album returns 0 without opening progress or showing any status.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.opened, 0);
  EXPECT_TRUE(ui.statusLines.empty());
}

TEST_F(BatchJobTest, InterruptedWriteKeepsTheOlderPictureWhole) {
  AddPicture("a.bmp", 400, 300);
  // An older file under the first output name, which the interrupted save must leave whole.
  ASSERT_TRUE(drive.WriteFile("out\\OutGrp00000.jpg", "older picture"));
  const std::string saving = Counter(1, 1) + std::string(job_text::kStepSave);
  ui.onEvent = [&](const std::string& status, int position) {
    // Stops the writer partway into the only picture's save.
    if (status == saving && position >= 5) state.cancelRequested = true;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(summary.saved, 0u);
  // No partial picture under the output name or a temporary one, and no album.
  EXPECT_EQ(FilesIn(drive, "out"),
            (std::map<std::string, std::string>{{"OutGrp00000.jpg", "older picture"}}));
}

// Links planted under output names, the album's too, are replaced by the job's files, never
// followed: nothing goes into a device, a pipe, a folder or a file out of the output folder. One
// picture at a time and several at once.
TEST_F(BatchJobTest, LinksUnderOutputNamesAreReplacedNeverFollowed) {
  namespace fs = std::filesystem;
  // Four pictures fill the four linked picture names 00000 to 00003.
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) AddPicture(name);
  ASSERT_TRUE(drive.MakeDir("outside\\folder"));
  ASSERT_TRUE(drive.WriteFile("outside\\file.jpg", "keep me"));
  ASSERT_TRUE(testkit::MakePipe(drive.HostPath("outside/pipe")));
  ASSERT_TRUE(testkit::MakePipe(drive.HostPath("outside/album")));
  const std::pair<const char*, const char*> links[] = {
      {"OutGrp00000.jpg", "/dev/null"},         {"OutGrp00001.jpg", "../outside/pipe"},
      {"OutGrp00002.jpg", "../outside/folder"}, {"OutGrp00003.jpg", "../outside/file.jpg"},
      {"Resize.zel", "../outside/album"},
  };
  // One round runs with a single job and one with three, pictures written several at once.
  for (const std::uint32_t jobs : {1u, 3u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    // Each round starts from an empty output folder with the links planted afresh.
    fs::remove_all(drive.HostPath("out"));
    ASSERT_TRUE(drive.MakeDir("out"));
    for (const auto& [name, to] : links) {
      fs::create_symlink(to, drive.HostPath(std::string("out/") + name));
    }
    settings.jobs = jobs;
    // A fresh FakeUi for each round, so its counts start at zero and its answer is Yes.
    ui = FakeUi{};
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(ui.captions.size(), 2u);  // the names are taken: both questions are asked
    EXPECT_EQ(summary.saved, 4u);
    EXPECT_TRUE(summary.failures.empty());
    EXPECT_TRUE(summary.albumWritten);
    for (const auto& [name, to] : links) {
      // symlink_status does not follow links, so a regular file here means the link itself was
      // replaced.
      EXPECT_TRUE(
          fs::is_regular_file(fs::symlink_status(drive.HostPath(std::string("out/") + name))))
          << name;
    }
    EXPECT_EQ(WrittenAlbum()->Count(), 4u);
  }
  // Nothing reached the targets: the file keeps its text, the folder stays empty and the pipes are
  // still pipes.
  EXPECT_EQ(drive.ReadFile("outside\\file.jpg"), "keep me");
  EXPECT_TRUE(fs::is_empty(drive.HostPath("outside/folder")));
  EXPECT_TRUE(fs::is_fifo(drive.HostPath("outside/pipe")));
  EXPECT_TRUE(fs::is_fifo(drive.HostPath("outside/album")));
}

// A job that refuses to start shows why, asks nothing and leaves the output folder as it was.
class RefusedJobTest : public BatchJobTest {
 protected:
  void ExpectRefused(JobRefusal refusal, std::string_view text, const std::string& folder = "out") {
    // A snapshot of the folder, to show the refused job changed nothing in it.
    const auto before = FilesIn(drive, folder);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(summary.refusal, refusal);
    ASSERT_EQ(ui.errors.size(), 1u);
    // rfind at position 0 checks that the error starts with the refused-job caption and the
    // expected text.
    EXPECT_EQ(
        ui.errors[0].rfind(std::string(job_text::kCaptionJobRefused) + ": " + std::string(text), 0),
        0u)
        << ui.errors[0];
    EXPECT_TRUE(ui.captions.empty());
    EXPECT_EQ(ui.opened, 0);
    EXPECT_EQ(FilesIn(drive, folder), before);
  }
};

TEST_F(RefusedJobTest, NumbersThatWouldPass99999) {
  AddPicture("a.bmp");
  AddPicture("b.bmp");
  // The second picture would need number 100000, past 99999, so the job is refused before it
  // starts.
  settings.startNumber = 99999;
  ExpectRefused(JobRefusal::kNumbersPastLimit, job_text::kOutputNumbersPastLimit);
  // The refusal comes before the output folder is made. FilesIn gives an empty map for a missing
  // folder, so the comparison in ExpectRefused still holds.
  EXPECT_FALSE(drive.Exists("out"));
}

TEST_F(RefusedJobTest, AnOutputFolderAnotherJobWritesInto) {
  AddPicture("a.bmp");
  ASSERT_TRUE(drive.WriteFile("out\\OutGrp00000.jpg", "the other job's picture"));
  // otherJob holds the lock on the output folder for the rest of the test, so the job finds the
  // folder busy.
  const platform::FolderLock otherJob = platform::FolderLock::Take("C:\\out\\");
  ASSERT_EQ(otherJob.state(), platform::FolderLock::State::kHeld);
  ExpectRefused(JobRefusal::kFolderBusy, job_text::kOutputFolderBusy);
}

TEST_F(RefusedJobTest, OutputsThatArePicturesStillToBeRead) {
  // A resized album resized again in its own folder, numbered from the same start.
  settings.outputFormat = OutputFormat::kBmp;
  settings.outputDirectory = "C:\\src\\";
  settings.startNumber = 1;
  // Starting at 1 with three pictures, the job's output names are exactly these three source
  // files.
  AddPicture("OutGrp00001.bmp");
  AddPicture("OutGrp00002.bmp");
  AddPicture("OutGrp00003.bmp");
  // Even with Yes as the answer no question comes, since the job is refused before asking.
  ui.answer = true;
  ExpectRefused(JobRefusal::kOutputIsPicture, job_text::kOutputIsSource, "src");
  EXPECT_EQ(summary.picturesInTheWay,
            (std::vector<std::string>{"C:\\src\\OutGrp00001.bmp", "C:\\src\\OutGrp00002.bmp",
                                      "C:\\src\\OutGrp00003.bmp"}));
  // The error names the pictures in the way, the last of them included.
  EXPECT_NE(ui.errors[0].find("C:\\src\\OutGrp00003.bmp"), std::string::npos);
}

// Folders, pipes, sockets and devices under output names, the album's too: a folder would fail
// every picture after it, each taking its number again, and the others would take the pictures
// out of the folder. Each is named, with what it is, in output order.
TEST_F(RefusedJobTest, OutputNamesHeldByFoldersPipesSocketsOrDevices) {
  using Kind = platform::EntryKind;
  AddPicture("a.bmp");
  AddPicture("b.bmp");
  AddPicture("c.bmp");
  struct Planted {
    const char* name;
    Kind kind;
  };
  const struct {
    const char* what;
    std::vector<Planted> planted;
  } cases[] = {
      {"a folder", {{"OutGrp00001.jpg", Kind::kFolder}}},
      {"a pipe", {{"OutGrp00000.jpg", Kind::kPipe}}},
      {"a socket", {{"OutGrp00002.jpg", Kind::kSocket}}},
      {"a device", {{"OutGrp00001.jpg", Kind::kDevice}}},
      {"the album's name", {{"Resize.zel", Kind::kPipe}}},
      {"several",
       {{"Resize.zel", Kind::kFolder},
        {"OutGrp00002.jpg", Kind::kPipe},
        {"OutGrp00000.jpg", Kind::kFolder}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(drive.HostPath("out"));
    ASSERT_TRUE(drive.MakeDir("out"));
    // made turns false once any entry cannot be planted, and && then skips the rest.
    bool made = true;
    for (const Planted& p : c.planted) {
      const std::string host = drive.HostPath(std::string("out/") + p.name);
      made =
          made && (p.kind == Kind::kFolder   ? drive.MakeDir(std::string("out\\") + p.name)
                   : p.kind == Kind::kPipe   ? testkit::MakePipe(host)
                   : p.kind == Kind::kSocket ? testkit::MakeSocket(host)
                                             : testkit::MakeDevice(host, testkit::Device::kNull));
    }
    if (!made) continue;  // a device, where this machine does not let the tests make one
    ui = FakeUi{};
    ExpectRefused(JobRefusal::kOutputHeld, job_text::kOutputHeld);
    // The held outputs are expected in output order, picture names by number and then the album,
    // whatever order they were planted in. The "several" case plants Resize.zel first and expects
    // it last.
    std::vector<std::pair<std::string, Kind>> expected;
    for (const char* name :
         {"OutGrp00000.jpg", "OutGrp00001.jpg", "OutGrp00002.jpg", "Resize.zel"}) {
      for (const Planted& p : c.planted) {
        if (std::string_view(p.name) == name)
          expected.emplace_back("C:\\out\\" + std::string(name), p.kind);
      }
    }
    std::vector<std::pair<std::string, Kind>> held;
    for (const HeldOutput& h : summary.outputsHeld) held.emplace_back(h.path, h.kind);
    EXPECT_EQ(held, expected);
    for (const auto& [path, kind] : expected) {
      // The error text names each held path.
      EXPECT_NE(ui.errors.at(0).find(path), std::string::npos) << ui.errors.at(0);
    }
  }
}

}  // namespace
}  // namespace zel
