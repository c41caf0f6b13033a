// What zelresize-cli resize shows as it goes: one line per picture when nobody watches a
// terminal, nothing but errors and the summary with --quiet, and nothing at all, without dying,
// once the reader of its output has gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8).value(); }

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ProgressOutputTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  // C:\旅行\夏.zel with the pictures 海, 山 and 川.
  void SetUp() override {
    ASSERT_TRUE(drive.MakeDir(Cp932("旅行")));
    ZelPictureDocument album;
    for (const char* name : {"海", "山", "川"}) {
      const std::string path = Cp932("C:\\旅行\\") + Cp932(name) + ".bmp";
      DibImage image = MakeDib(64, 48, 24, 0);
      ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, path, nullptr, 0, image),
                WriteResult::kWritten);
      ASSERT_NE(album.AddItem(path), ZelDocument::kNoItem);
    }
    ASSERT_EQ(album.Save(Cp932("C:\\旅行\\夏.zel")), AlbumResult::kDone);
  }

  test::CliRun Resize(std::vector<std::string> more) {
    std::vector<std::string> args = {"resize", "C:\\旅行\\夏.zel"};
    args.insert(args.end(), more.begin(), more.end());
    return test::RunCliOn(drive, std::move(args));
  }

  // `program` run by bash with the drive mapped, its standard output read by `head -1`; the
  // program's exit status, what head printed and the program's standard error.
  struct PipedRun {
    int status = -1;
    std::string head;
    std::string err;
  };
  PipedRun ThroughHead(const std::string& arguments) {
    const std::string scratch = drive.Root() + ".piped";
    const std::string script = test::Quoted(ZEL_CLI_PATH) + " --drive " +
                               test::Quoted("C=" + drive.Root()) + " " + arguments +
                               " </dev/null 2>" + test::Quoted(scratch + ".err") + " | head -1 >" +
                               test::Quoted(scratch + ".head") + "; echo ${PIPESTATUS[0]} >" +
                               test::Quoted(scratch + ".status");
    EXPECT_EQ(std::system(("bash -c " + test::Quoted(script)).c_str()), 0);
    PipedRun run;
    run.status = std::stoi("0" + test::Slurp(scratch + ".status"));
    run.head = test::Slurp(scratch + ".head");
    run.err = test::Slurp(scratch + ".err");
    for (const char* ext : {".err", ".head", ".status"}) std::remove((scratch + ext).c_str());
    return run;
  }
};

TEST_F(ProgressOutputTest, WithoutATerminalEachPictureHasOneLine) {
  const test::CliRun run = Resize({});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = LinesOf(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[0], "(1/3)  海.bmp  Reading file");
  EXPECT_EQ(lines[1], "(2/3)  山.bmp  Reading file");
  EXPECT_EQ(lines[2], "(3/3)  川.bmp  Reading file");
  EXPECT_EQ(lines[3], "(3/3)  Finished.");
  EXPECT_EQ(lines[4].rfind("Wrote 3 of 3 pictures to C:\\旅行\\", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("Album: C:\\旅行\\RS_夏.zel", 0), 0u) << lines[5];
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgressOutputTest, QuietPrintsOnlyErrorsAndTheSummary) {
  ASSERT_EQ(platform::DeleteFile(Cp932("C:\\旅行\\山.bmp")), 1);
  const test::CliRun run = Resize({"--quiet", "--out", "C:\\小"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = LinesOf(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0].rfind("Wrote 2 of 3 pictures to C:\\小\\", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Album: C:\\小\\RS_夏.zel", 0), 0u) << lines[1];
  EXPECT_EQ(run.err,
            "zelresize-cli: picture 2 (C:\\旅行\\山.bmp) could not be read: the file is missing\n");
}

TEST_F(ProgressOutputTest, AReaderThatGoesAwayEndsTheProgramQuietly) {
  // Far more text than a pipe holds: the program is still writing when head has gone.
  ZelPictureDocument big;
  for (int i = 0; i < 4000; ++i) {
    ASSERT_NE(big.AddItem(Cp932("C:\\旅行\\写真") + std::to_string(i) + ".jpg"),
              ZelDocument::kNoItem);
  }
  ASSERT_EQ(big.Save(Cp932("C:\\旅行\\大.zel")), AlbumResult::kDone);
  const PipedRun info = ThroughHead(test::Quoted("info") + " " + test::Quoted("C:\\旅行\\大.zel"));
  EXPECT_EQ(info.head, "file: C:\\旅行\\大.zel\n");
  EXPECT_EQ(info.status, 1);  // not 141, a death by SIGPIPE; the output was not all delivered
  EXPECT_EQ(info.err, "");

  // A job whose progress nobody reads stops as if asked to, and keeps what it wrote.
  const PipedRun job =
      ThroughHead("resize " + test::Quoted("C:\\旅行\\夏.zel") + " --format bmp --yes");
  EXPECT_EQ(job.head, "(1/3)  海.bmp  Reading file\n");
  EXPECT_TRUE(job.status == 0 || job.status == 1) << job.status;
  EXPECT_EQ(job.err, "");
  auto written = std::make_unique<ZelPictureDocument>();
  ASSERT_EQ(written->Load(Cp932("C:\\旅行\\RS_夏.zel")), AlbumResult::kDone);
  EXPECT_GE(written->Count(), 1u);
}

}  // namespace
}  // namespace zel
