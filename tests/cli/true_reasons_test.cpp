// zelresize-cli gives the true reason of a failure: a drive that is not mapped, a path that is
// too long, a drive mapped to a folder that is not there; a damaged album prints no half item.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/album/zel_bytes.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/measured_run.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// Names on the drive are held in CP932, so UTF-8 literals are converted before they reach the
// platform or album calls; value() is taken unchecked.
std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8).value(); }

// Each test gets a fresh temporary drive mapped as C:, and every command run through Cli sees only
// that mapping.
class TrueReasonsTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  test::CliRun Cli(std::vector<std::string> args) { return test::RunCliOn(drive, std::move(args)); }
};

// The same missing mapping is checked at three places: a path given to a reading command, a
// picture inside an album during a resize job, and the output folder of a job.
TEST_F(TrueReasonsTest, AnUnmappedDriveSaysSoAndHowToMapIt) {
  // The whole hint is shared, so info, title, picture and resize must all word it alike; only the
  // drive letter and the offending path change.
  const std::string howToMap =
      "drive D: is not mapped; remember it with 'zelresize-cli drive D DIR' or map it with "
      "--drive D=DIR or ZELRESIZE_DRIVES=\"D=DIR\"";
  // Each case expects status 1 and the complete standard error text, with nothing before or after
  // it.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"info", "D:\\旅行\\夏.zel"}, "zelresize-cli: D:\\旅行\\夏.zel: " + howToMap + "\n"},
      {{"title", "D:\\旅行\\夏.zel"}, "zelresize-cli: D:\\旅行\\夏.zel: " + howToMap + "\n"},
      {{"picture", "D:\\海.bmp", "C:\\海.jpg"}, "zelresize-cli: D:\\海.bmp: " + howToMap + "\n"},
  };
  for (const auto& c : cases) {
    const test::CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }

  // An album of this drive whose second picture lies on D:.
  ASSERT_TRUE(drive.MakeDir(Cp932("旅行")));
  // AddItem must accept the D: path although nothing is mapped there, so the failure comes only
  // when the job reads that picture.
  ZelPictureDocument album;
  DibImage image = MakeDib(32, 24, 24, 0);
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, Cp932("C:\\旅行\\山.bmp"), nullptr, 0, image),
            WriteResult::kWritten);
  ASSERT_NE(album.AddItem(Cp932("C:\\旅行\\山.bmp")), ZelDocument::kNoItem);
  ASSERT_NE(album.AddItem(Cp932("D:\\海.bmp")), ZelDocument::kNoItem);
  ASSERT_EQ(album.Save(Cp932("C:\\旅行\\夏.zel")), AlbumResult::kDone);
  const test::CliRun job = Cli({"resize", "C:\\旅行\\夏.zel", "--quiet"});
  EXPECT_EQ(job.status, 1);
  // Pictures are counted from 1: the D: picture was the second item added.
  EXPECT_EQ(job.err, "zelresize-cli: picture 2 (D:\\海.bmp) could not be read: " + howToMap + "\n");

  // E: is unmapped too; the folder is shown with a trailing backslash and the message ends by
  // saying nothing was written.
  const test::CliRun out = Cli({"resize", "C:\\旅行\\夏.zel", "--out", "E:\\出力"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err,
            "zelresize-cli: the output folder E:\\出力\\: drive E: is not mapped; remember it "
            "with 'zelresize-cli drive E DIR' or map it with --drive E=DIR or "
            "ZELRESIZE_DRIVES=\"E=DIR\"; nothing was written\n");
}

TEST_F(TrueReasonsTest, APathOver259BytesIsTooLong) {
  // "C:\" plus 300 letters plus ".zel" is 307 bytes, well past the 259-byte limit.
  const std::string longName = "C:\\" + std::string(300, 'a') + ".zel";
  for (const char* command : {"info", "title"}) {
    const test::CliRun run = Cli({command, longName});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zelresize-cli: " + longName + ": the path is longer than 259 bytes\n");
  }
  // A valid album as input, so convert can fail only on its output path, which it reports as a
  // failed album write.
  ASSERT_TRUE(drive.WriteFile("A\\album.zel", test::WorkedExample()));
  const test::CliRun out = Cli({"convert", "C:\\A\\album.zel", longName});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "zelresize-cli: " + longName +
                         ": the album could not be written: the path is longer than 259 bytes\n");
}

TEST_F(TrueReasonsTest, ADriveMappedToAMissingFolderIsWarnedOf) {
  ASSERT_TRUE(drive.WriteFile("A\\album.zel", test::WorkedExample()));
  const std::string missing = drive.Root() + "/nowhere";
  // RunCli rather than Cli, so the test chooses every --drive option itself, including the extra
  // E: mapping to a folder that is absent.
  const test::CliRun run = test::RunCli(
      drive.Root() + ".run",
      {"--drive", "C=" + drive.Root(), "--drive", "E=" + missing, "title", "C:\\A\\album.zel"});
  // E: is never used by this command, so the missing folder costs only a warning line.
  EXPECT_EQ(run.status, 0);  // a warning, and the work goes on
  EXPECT_EQ(run.out, "title: Trip\ncover: C:\\A\\p.jpg\n");
  EXPECT_EQ(run.err, "zelresize-cli: warning: --drive E=" + missing +
                         ": no such folder; nothing on E: is found until it exists\n");

  // Only E: is mapped here; a path on it fails with a reason that names the folder it is mapped
  // to.
  const test::CliRun onIt =
      test::RunCli(drive.Root() + ".run", {"--drive", "E=" + missing, "info", "E:\\x.zel"});
  EXPECT_EQ(onIt.status, 1);
  EXPECT_NE(onIt.err.find("zelresize-cli: E:\\x.zel: drive E: is mapped to " + missing +
                          ", which does not exist\n"),
            std::string::npos)
      << onIt.err;
}

TEST_F(TrueReasonsTest, ADamagedAlbumPrintsOnlyWholeItemsAndNoJson) {
  // The file ends inside the second item's transform code: that record is not whole.
  const test::Bytes whole =
      test::ZelFile(test::HeaderParams(0, "Trip", "C:\\A\\album.zel"),
                    {test::ItemParams(0, "p.jpg"), test::ItemParams(0, "q.jpg", 2)});
  // Dropping the last 14 bytes ends the file inside the second item's record, leaving the header
  // and one whole item.
  ASSERT_TRUE(drive.WriteFile("A\\album.zel", test::Bytes(whole.begin(), whole.end() - 14)));

  const test::CliRun text = Cli({"info", "C:\\A\\album.zel"});
  EXPECT_EQ(text.status, 1);
  // Text output prints what was read whole, the header and item 1, then fails with status 1.
  EXPECT_EQ(text.out,
            "file: C:\\A\\album.zel\n"
            "title: Trip\n"
            "cover: 1\n"
            "items: 1\n"
            "item 1: C:\\A\\p.jpg\n"
            "  caption: \n"
            "  transform: 0\n");
  EXPECT_EQ(text.err.rfind(
                "zelresize-cli: C:\\A\\album.zel: not a complete Zel album or GFI index file", 0),
            0u)
      << text.err;

  // With --json nothing at all reaches standard output; the error is the same as in text mode, and
  // a missing file behaves the same way.
  const test::CliRun json = Cli({"info", "--json", "C:\\A\\album.zel"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out, "");
  EXPECT_EQ(json.err, text.err);

  const test::CliRun missing = Cli({"info", "--json", "C:\\A\\none.zel"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "zelresize-cli: C:\\A\\none.zel: no such file\n");
}

TEST_F(TrueReasonsTest, OutputThatCannotBeWrittenIsSaidOnStandardError) {
  ASSERT_TRUE(drive.WriteFile("A\\album.zel", test::WorkedExample()));
  ASSERT_TRUE(drive.MakeDir("P"));
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, "C:\\P\\p.bmp", nullptr, 0, MakeDib(8, 6, 24, 0)),
            WriteResult::kWritten);
  const std::vector<std::vector<std::string>> commands = {
      {"info", "C:\\A\\album.zel"},
      {"info", "--json", "C:\\A\\album.zel"},
      {"title", "C:\\A\\album.zel"},
      {"resize", "C:\\P", "--out", "C:\\out", "--quiet"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    // Locale variables are removed so the message, including the system's text for the error, is
    // the untranslated one.
    std::string command = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " +
                          test::Quoted(ZEL_CLI_PATH) + " --drive " +
                          test::Quoted("C=" + drive.Root());
    for (const std::string& arg : args) command += " " + test::Quoted(arg);
    const std::string err = drive.Root() + ".err";
    // /dev/full fails every write with "No space left on device"; each command must stop with
    // status 1 and this one line.
    command += " </dev/null >/dev/full 2>" + test::Quoted(err);
    EXPECT_EQ(testkit::RunMeasured(command).status, 1);
    EXPECT_EQ(test::Slurp(err),
              "zelresize-cli: standard output could not be written: No space left on device; the "
              "command stopped there\n");
  }
}

TEST_F(TrueReasonsTest, APictureTooLargeForMemoryNamesThatLimit) {
  // The header of a 20000 x 20000 BMP of 24 bits: 400 megapixels, 1.2 GB of pixels.
  test::Bytes bmp = {'B', 'M'};
  // In order: file size (54 header bytes plus 20000 × 20000 × 3 pixel bytes), reserved, pixel
  // offset 54, info header size 40, width, height.
  for (const std::uint32_t word : {54u + 1'200'000'000u, 0u, 54u, 40u, 20'000u, 20'000u}) {
    test::AppendWord(bmp, word);
  }
  for (const std::uint8_t byte : {1, 0, 24, 0}) bmp.push_back(byte);  // planes, bits
  // The rest of the 54-byte header is zero and no pixels follow, so the refusal must come from the
  // header alone.
  bmp.resize(54, 0);
  ASSERT_TRUE(drive.WriteFile("big.bmp", bmp));
  const struct {
    const char* limit;
    const char* why;
  } cases[] = {
      {"256", "the picture has more pixels than allowed (--max-megapixels)"},
      {"1000",
       "the picture needs more memory than one picture may take, whatever --max-megapixels "
       "allows"},
  };
  // 400 megapixels: a limit of 256 refuses by the option; 1000 lets the count through, but 1.2 GB
  // exceeds the memory one picture may take.
  for (const auto& c : cases) {
    const test::CliRun run =
        Cli({"picture", "C:\\big.bmp", "C:\\big.jpg", "--max-megapixels", c.limit});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("zelresize-cli: C:\\big.bmp: could not be read: ") + c.why + "\n");
  }
}

TEST_F(TrueReasonsTest, AJobRefusedForItsNumbersMakesNoFolder) {
  ASSERT_TRUE(drive.MakeDir("P"));
  for (const char* name : {"C:\\P\\a.bmp", "C:\\P\\b.bmp"}) {
    ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, name, nullptr, 0, MakeDib(8, 6, 24, 0)),
              WriteResult::kWritten);
  }
  // --start 99999 is past the two pictures; the job is refused before it makes any output folder.
  const test::CliRun run = Cli({"resize", "C:\\P", "--out", "C:\\new\\out", "--start", "99999"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("The start number is 99999 and the album has 2 pictures. Nothing was "
                         "written."),
            std::string::npos)
      << run.err;
  // Not even the parent "new" is created, so the folder chain is made only after the numbers are
  // accepted.
  EXPECT_FALSE(drive.Exists("new"));
}

TEST_F(TrueReasonsTest, ANameThisProgramCannotHoldIsLeftOutWithItsReason) {
  ASSERT_TRUE(drive.MakeDir("P"));
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, "C:\\P\\a.bmp", nullptr, 0, MakeDib(8, 6, 24, 0)),
            WriteResult::kWritten);
  // A line feed is a character like any other in an album's names: that picture is taken.
  for (const char* name : {"b\\c.bmp", "d\ne.bmp", "f\xc2\xa5g.bmp"}) {
    // Three host names: one with a backslash, one with a line feed, one with the yen sign (U+00A5,
    // bytes C2 A5).
    std::filesystem::copy_file(drive.HostPath("P\\a.bmp"), drive.Root() + "/P/" + name);
  }
  const test::CliRun run = Cli({"new", "C:\\P\\album.zel", "C:\\P"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string separator =
      ": left out: the name holds a '\\' (or '\xc2\xa5'), which this program reads as a folder "
      "separator\n";
  // Only the backslash and yen names are left out, each with its own warning in name order; the
  // line-feed picture is kept and the command still succeeds.
  EXPECT_EQ(run.err, "zelresize-cli: warning: C:\\P\\b\\c.bmp" + separator +
                         "zelresize-cli: warning: C:\\P\\f\xc2\xa5g.bmp" + separator)
      << run.err;
}

TEST_F(TrueReasonsTest, AnArgumentNamingAFileOfThisMachineIsThatFileWhole) {
  // "x\..\b.bmp" is one name here; read as a program path it would be the other b.bmp.
  ASSERT_TRUE(drive.MakeDir("A"));
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, "C:\\A\\b.bmp", nullptr, 0, MakeDib(8, 6, 24, 0)),
            WriteResult::kWritten);
  // A host file whose single name is "x\..\b.bmp", placed beside the real b.bmp.
  const std::string whole = drive.Root() + "/A/x\\..\\b.bmp";
  std::filesystem::copy_file(drive.HostPath("A\\b.bmp"), whole);
  const test::CliRun run = Cli({"picture", whole, "C:\\A\\out.jpg"});
  // Given as a host path, the name is taken whole and refused as a usage error, status 2, before
  // anything is written.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zelresize-cli: " + whole +
                         ": it names a file or folder of this machine whose name holds a '\\' (or "
                         "'\xc2\xa5'), which this program reads as a folder separator; rename it "
                         "to use it here\n");
  EXPECT_FALSE(drive.Exists("A\\out.jpg"));

  // A name that does not exist as typed is a program path, folders and all.
  const test::CliRun program = Cli({"picture", "C:\\A\\x\\..\\b.bmp", "C:\\A\\out.jpg"});
  EXPECT_EQ(program.status, 0) << program.err;
}

}  // namespace
}  // namespace zel
