// zelresize-cli's help says what each option takes, and a command line it cannot use is refused
// with the option named, before anything is read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "album/zel_document.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// "写真\旅行.zel" and its picture "夏.bmp", as the program stores them.
const std::string kFolder = platform::Utf8ToCp932("写真").value();
// The album's path as typed on a command line, in UTF-8; SetUp saves the album at its CP932 form,
// so the program must convert the argument to find it.
const std::string kAlbumArgument = "C:\\写真\\旅行.zel";

class HelpAndUsageTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  // Leaves the folder with two entries, a 40 by 30 picture and an album listing it, which the
  // usage test counts to show that nothing was written.
  void SetUp() override {
    ASSERT_TRUE(drive.MakeDir(kFolder));
    const std::string picture = "C:\\" + kFolder + "\\" + platform::Utf8ToCp932("夏.bmp").value();
    DibImage image = MakeDib(40, 30, 24, 0);
    ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, picture, nullptr, 0, image),
              WriteResult::kWritten);
    ZelPictureDocument album;
    ASSERT_NE(album.AddItem(picture), ZelDocument::kNoItem);
    // The album is saved under the CP932 bytes of the path the tests pass in UTF-8.
    ASSERT_EQ(album.Save(platform::Utf8ToCp932(kAlbumArgument).value()), AlbumResult::kDone);
  }

  test::CliRun Cli(std::vector<std::string> args) { return test::RunCliOn(drive, std::move(args)); }

  // The names in the album's folder.
  std::vector<std::string> FolderEntries() const {
    // Host names as bytes, CP932 as stored, without converting them.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(drive.HostPath(kFolder))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(HelpAndUsageTest, HelpSaysTheValuesDefaultsAndRangesInWords) {
  const struct {
    std::vector<std::string> command;
    std::vector<std::string> says;
  } cases[] = {
      {{"--help"},
       {"Commands:", "info", "resize", "--drive X=DIR", "ZELRESIZE_DRIVES", "COMMAND --help",
        "130"}},
      {{"resize", "--help"},
       {"--unit percent|dots",
        "(default percent)",
        "--method nearest|bilinear|cubic",
        "(default cubic)",
        "--format jpeg|jpg|bmp",
        "(default jpeg)",
        "--quality 0-100",
        "--smoothing 0-100",
        "(default 80)",
        "--keep-aspect, --no-keep-aspect",
        "(default: kept)",
        "--start N",
        "0 to 99999",
        "--width N",
        "(default 50)",
        "--max-megapixels N",
        "0  unchanged",
        "1  turned 90 degrees clockwise",
        "7  flipped upside down",
        "--drive C=/mnt/c",
        "ZELRESIZE_DRIVES",
        "Exit status",
        "2 a usage error",
        "130 stopped by Ctrl-C"}},
      {{"picture", "--help"},
       {"--transform 0-7", "(default 0)", "5  mirrored left to right", "--yes", "--no"}},
      {{"info", "--help"}, {"ALBUM", "--json"}},
      {{"title", "--help"}, {"ALBUM"}},
      {{"convert", "--help"}, {"IN", "OUT", "--replace"}},
  };
  for (const auto& c : cases) {
    const test::CliRun run = Cli(c.command);
    // The first word names the case in failures; for the top-level help it is "--help".
    const std::string name = c.command.front();
    EXPECT_EQ(run.status, 0) << name;
    for (const std::string& text : c.says) {
      EXPECT_NE(run.out.find(text), std::string::npos) << name << " lacks " << text << "\n"
                                                       << run.out;
    }
    // The parser's own notation means nothing to a reader; the fields of --name are the
    // program's own.
    std::string shown = run.out;
    // The program's own name fields are cut out first, so the check for "{" below finds only the
    // parser's notation.
    for (const std::string field : {"{name}", "{n}", "{n:5}", "{caption}"}) {
      // Erases every occurrence, searching again from the start after each one.
      for (std::size_t at; (at = shown.find(field)) != std::string::npos;)
        shown.erase(at, field.size());
    }
    for (const char* internal : {"INT", "UINT", "ENUM", "->", "{", "REQUIRED", "Excludes",
                                 "Option Group", "Positionals", "SUBCOMMAND"}) {
      EXPECT_EQ(shown.find(internal), std::string::npos) << name << " shows " << internal << "\n"
                                                         << run.out;
    }
    // The default is said once.
    if (name == "resize") {
      // If the text is absent, kept + 1 wraps to 0 and the second search finds nothing either; the
      // check above has already reported it.
      const std::size_t kept = run.out.find("(default: kept)");
      EXPECT_EQ(run.out.find("(default: kept)", kept + 1), std::string::npos);
    }
  }
}

TEST_F(HelpAndUsageTest, AValueOutOfRangeIsAUsageErrorNamingTheOptionBeforeAnyWork) {
  const struct {
    std::vector<std::string> options;
    std::string says;
  } cases[] = {
      {{"--quality", "101"}, "--quality: expected a whole number from 0 to 100, not '101'"},
      {{"--quality", "-1"}, "--quality: expected a whole number from 0 to 100, not '-1'"},
      {{"--smoothing", "1000"}, "--smoothing: expected a whole number from 0 to 100"},
      {{"--start", "100000"}, "--start: expected a whole number from 0 to 99999, not '100000'"},
      {{"--width", "0"}, "--width: expected a whole number from 1 to"},
      {{"--height", "x"}, "--height: expected a whole number from 1 to"},
      {{"--width", "99999999999999999999999"}, "--width: expected a whole number"},
      {{"--unit", "cm"}, "--unit: expected percent or dots, not 'cm'"},
      {{"--unit", "1"}, "--unit: expected percent or dots, not '1'"},
      {{"--method", "lanczos"},
       "--method: expected nearest, bilinear, cubic or lanczos3, not 'lanczos'"},
      {{"--format", "gif"}, "--format: expected jpeg, jpg, bmp, png or webp, not 'gif'"},
      {{"--base", "a\\b"}, "--base: expected a file name without a folder, not 'a\\b'"},
      {{"--base", "写真/夏"}, "--base: expected a file name without a folder"},
      {{"--base", ""}, "--base: expected a file name, not an empty text"},
      {{"--album-name", ".."}, "--album-name: expected a file name, not '..'"},
      {{"--album-name", "."}, "--album-name: expected a file name, not '.'"},
      {{"--max-megapixels", "0"}, "--max-megapixels: expected a whole number from 1 to 1000000"},
      {{"--unit"}, "--unit: a value is missing"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--yes", "--no"}, "--yes excludes --no"},
  };
  for (const auto& c : cases) {
    // Each bad option is added to an otherwise valid resize that would write into C:\出力.
    std::vector<std::string> args = {"resize", kAlbumArgument, "--out", "C:\\出力"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2) << c.says;
    // rfind from position 0 tests that the error starts with the program's prefix and the message.
    EXPECT_EQ(run.err.rfind("zelresize-cli: " + c.says, 0), 0u) << run.err;
    // The whole refusal is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    // The output folder must not have been made, so the check ran before any work.
    EXPECT_FALSE(drive.Exists(platform::Utf8ToCp932("出力").value())) << c.says;
    // Still only the picture and the album: the refusal wrote nothing beside them.
    EXPECT_EQ(FolderEntries().size(), 2u) << c.says;
  }

  // 8 is one past the last code, 7.
  const test::CliRun turn =
      Cli({"picture", "C:\\写真\\夏.bmp", "C:\\写真\\冬.jpg", "--transform", "8"});
  EXPECT_EQ(turn.status, 2);
  EXPECT_EQ(turn.err.rfind("zelresize-cli: --transform: expected a whole number from 0 to 7", 0),
            0u)
      << turn.err;
  EXPECT_EQ(FolderEntries().size(), 2u);
}

TEST_F(HelpAndUsageTest, UnknownCommandsAndArgumentsAreNamed) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"resise", kAlbumArgument},
       "zelresize-cli: unknown command 'resise' (see 'zelresize-cli --help')\n"},
      {{}, "zelresize-cli: a command is required (see 'zelresize-cli --help')\n"},
      {{"info", "--jsn", kAlbumArgument},
       "zelresize-cli: unknown option '--jsn' (see 'zelresize-cli info --help')\n"},
      {{"title", kAlbumArgument, "extra"},
       "zelresize-cli: unexpected argument 'extra' (see 'zelresize-cli title --help')\n"},
  };
  for (const auto& c : cases) {
    const test::CliRun run = Cli(c.args);
    // Exit status 2 marks a usage error; the error text must match whole, including its hint and
    // final line break.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(HelpAndUsageTest, JpgIsTheJpegFormat) {
  // With --base 小, the first output is named 小00000 with the .jpg ending.
  const test::CliRun run = Cli({"resize", kAlbumArgument, "--format", "jpg", "--base", "小"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(drive.Exists(kFolder + "\\" + platform::Utf8ToCp932("小00000.jpg").value()));
}

TEST_F(HelpAndUsageTest, TheOutputFolderIsMadeOrRefusedBeforeAnyPictureIsRead) {
  // Every missing level of the output folder is made, and the first picture is named
  // OutGrp00000.jpg in it.
  const test::CliRun made = Cli({"resize", kAlbumArgument, "--out", "C:\\出力\\2024\\夏"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(drive.Exists(platform::Utf8ToCp932("出力\\2024\\夏\\OutGrp00000.jpg").value()));

  // A file where the folder would be, and a file where one of its parents would be.
  ASSERT_TRUE(drive.WriteFile(platform::Utf8ToCp932("ファイル").value(), std::string("x")));
  // A file standing at the output folder and a file standing at its parent: each is refused with
  // status 1, not a usage error, before any picture is read.
  const struct {
    const char* out;
    const char* why;
  } cases[] = {
      {"C:\\ファイル", "not a folder"},
      {"C:\\ファイル\\下", "it cannot be made"},
  };
  for (const auto& c : cases) {
    const test::CliRun run = Cli({"resize", kAlbumArgument, "--out", c.out});
    EXPECT_EQ(run.status, 1);
    // The refusal names the folder as it was given on the command line.
    EXPECT_EQ(run.err.rfind("zelresize-cli: the output folder " + std::string(c.out), 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(": " + std::string(c.why) + "; nothing was written"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(ManPageTest, IsMadeFromTheHelpOfEveryCommand) {
  // The man page's path comes from the build through ZEL_CLI_MAN_PAGE; the file is read whole.
  std::ifstream file(ZEL_CLI_MAN_PAGE);
  std::stringstream page;
  page << file.rdbuf();
  // Dashes are searched as "\-", the escaped form they take in the page's source.
  for (const char* text :
       {".TH ZELRESIZE-CLI", ".SS resize", ".SS picture", "\\-\\-drive", "percent|dots",
        "flipped upside down", ".SH EXAMPLES", "zelresize\\-cli resize ~/photos"}) {
    EXPECT_NE(page.str().find(text), std::string::npos) << text;
  }
}

// The columns a terminal gives `text`'s longest line (characters: UTF-8 bytes that do not
// continue one), and that line.
std::pair<std::ptrdiff_t, std::string> WidestLine(const std::string& text) {
  // Starts at 0 columns and empty text, so empty input returns that.
  std::pair<std::ptrdiff_t, std::string> widest;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Counts the bytes whose two top bits are not 10, one for each UTF-8 character; 夏 takes three
    // bytes and counts as one.
    const std::ptrdiff_t columns = std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    // Only a strictly longer line replaces the widest, so the first of equal lines is kept.
    if (columns > widest.first) widest = {columns, line};
  }
  return widest;
}

// Read on an 80-column terminal, no line of the page runs past its edge, the options' lists and
// the examples included; nor does a line of any command's help.
TEST_F(HelpAndUsageTest, HelpAndManPageFitEightyColumns) {
  // MANWIDTH sets the width man formats for; -P cat writes the page without a pager, -l reads the
  // local file, and man's error output is thrown away.
  FILE* pipe = popen(("MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat -l " + test::Quoted(ZEL_CLI_MAN_PAGE) +
                      " 2>/dev/null")
                         .c_str(),
                     "r");
  ASSERT_NE(pipe, nullptr);
  std::string rendered;
  char block[4096];
  // Reads the rendered page until the pipe is drained.
  for (std::size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;) rendered.append(block, n);
  // A nonzero status from pclose means man failed or is missing, and the width check would mean
  // nothing.
  ASSERT_EQ(pclose(pipe), 0) << "man could not show the page";
  EXPECT_NE(rendered.find("EXAMPLES"), std::string::npos);
  EXPECT_LE(WidestLine(rendered).first, 80) << WidestLine(rendered).second;

  // The empty name stands for the top-level help without a command.
  for (const char* command : {"", "info", "title", "convert", "picture", "resize", "new", "add",
                              "remove", "move", "set", "drive"}) {
    const test::CliRun run = *command ? Cli({command, "--help"}) : Cli({"--help"});
    ASSERT_EQ(run.status, 0) << command;
    EXPECT_LE(WidestLine(run.out).first, 80) << command << ": " << WidestLine(run.out).second;
  }
}

}  // namespace
}  // namespace zel
