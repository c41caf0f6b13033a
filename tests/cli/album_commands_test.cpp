// Albums made and changed from the shell: new, add, remove, move and set, on a temporary drive
// with Japanese names.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/album/zel_bytes.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using test::Bytes;
using test::HeaderParams;
using test::ItemParams;
using test::ZelFile;

// Converts a UTF-8 name to the CP932 bytes that the drive stores. value() throws
// std::bad_optional_access when the text has no CP932 form, which fails the test that called it.
std::string Cp932(const std::string& utf8) { return platform::Utf8ToCp932(utf8).value(); }

class AlbumCommandsTest : public ::testing::Test {
 protected:
  test::CliRun Cli(std::vector<std::string> args) {
    return test::RunCliOn(drive_, std::move(args));
  }
  // A BMP picture at C:\<relative> (UTF-8).
  void Picture(const std::string& relative, std::int32_t width = 8, std::int32_t height = 6) {
    // The picture's folders are made first. An ASSERT here returns only from this helper, but it
    // still marks the calling test as failed.
    const std::string path = Cp932("C:\\" + relative);
    ASSERT_TRUE(drive_.MakeDir(platform::DirectoryPart(Cp932(relative))));
    // Writes a 24-bit BMP of width by height pixels, 8 by 6 unless the caller says otherwise.
    // Anything but kWritten stops the helper.
    ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, path, nullptr, 0, MakeDib(width, height, 24, 0)),
              WriteResult::kWritten);
  }
  // A file's bytes; nullopt for a folder or nothing.
  std::optional<std::string> Read(const std::string& relative) const {
    // A folder gives nullopt, as a missing file does. A case whose album name is taken by a folder
    // then compares equal before and after the run.
    if (std::filesystem::is_directory(drive_.HostPath(Cp932(relative)))) return std::nullopt;
    return drive_.ReadFile(Cp932(relative));
  }
  bool Write(const std::string& relative, const Bytes& bytes) const {
    return drive_.WriteFile(Cp932(relative), bytes);
  }
  // Turns Bytes into a std::string so that it compares with what Read returns.
  static std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
  // What `info --json` says of an album.
  nlohmann::json Info(const std::string& album) {
    // EXPECT rather than ASSERT, so a failed run yields a null JSON value in place of parsing
    // empty output.
    const test::CliRun run = Cli({"info", "--json", album});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json();
  }
  static std::vector<std::string> Paths(const nlohmann::json& info) {
    std::vector<std::string> paths;
    // Paths come out in album order, which is the order the steps below compare against.
    for (const auto& item : info["items"]) paths.push_back(item["path"]);
    return paths;
  }

  // Drive letter C, so every "C:\..." argument maps under drive_.Root().
  testkit::TempDrive drive_{'C'};
};

// The folder's own pictures are taken in name order: a.bmp, b.bmp, then 夕日.PNG. The picture given
// by name follows them. The picture in 中 is skipped because --recursive is not given.
TEST_F(AlbumCommandsTest, NewListsAFoldersPicturesByNameThenThePicturesGiven) {
  Picture("旅行\\b.bmp");
  Picture("旅行\\a.bmp");
  Picture("旅行\\中\\x.bmp");  // in a sub-folder: not taken
  Picture("他\\z.bmp");
  // An upper-case extension is still read as a picture, and its name is stored as spelled.
  ASSERT_TRUE(drive_.WriteFile(Cp932("旅行\\夕日.PNG"), test::Slurp(ZEL_SAMPLE_DIR "/sunset.png")));
  ASSERT_TRUE(drive_.WriteFile(Cp932("旅行\\メモ.txt"), std::string("not a picture")));
  ASSERT_TRUE(Write("旅行\\old.zel", test::WorkedExample()));

  // Three odd spellings are exercised: a folder with a trailing backslash, and a lower-case drive
  // letter with forward slashes and an upper-case name. --cover 3 picks the third item, 夕日.PNG,
  // and is stored zero-based as 2 in HeaderParams.
  const test::CliRun run = Cli({"new", "C:\\旅行\\旅.zel", "C:\\旅行\\", "c:/他/Z.BMP", "--title",
                                "夏の旅", "--cover", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // What the folder holds besides its pictures is named, in name order, with the reason.
  EXPECT_EQ(run.err,
            "zelresize-cli: warning: C:\\旅行\\old.zel: left out: not a picture that the built-in "
            "readers or the plug-ins can read\n"
            "zelresize-cli: warning: C:\\旅行\\メモ.txt: left out: not a picture that the built-in "
            "readers or the plug-ins can read\n"
            "zelresize-cli: warning: C:\\旅行\\中: left out: a folder (--recursive takes its "
            "pictures)\n");
  // 4 pictures are a, b, 夕日.PNG and z. 3 left out are old.zel, メモ.txt and the folder 中.
  EXPECT_EQ(run.out, "Album C:\\旅行\\旅.zel (" + drive_.Root() +
                         "/旅行/旅.zel): 4 pictures; 3 left out, as listed above\n");
  // Paths below the album's folder are stored relative to it, the others from the drive on; each
  // as the file system spells it.
  EXPECT_EQ(
      Read("旅行\\旅.zel"),
      Text(ZelFile(HeaderParams(2, Cp932("夏の旅"), Cp932("C:\\旅行\\旅.zel")),
                   {ItemParams(0, "a.bmp"), ItemParams(0, "b.bmp"),
                    ItemParams(0, Cp932("夕日.PNG")), ItemParams(0, Cp932("..\\他\\z.bmp"))})));

  // An empty album, and one that replaces an album.
  ASSERT_EQ(Cli({"new", "C:\\空.zel"}).status, 0);
  // An album made from nothing has cover 0, an empty title and no items, but it still records its
  // own path.
  EXPECT_EQ(Read("空.zel"), Text(ZelFile(HeaderParams(0, "", Cp932("C:\\空.zel")), {})));
  // old.zel is a readable album, so --replace may overwrite it. Its picture lies outside 旅行, so
  // the path is kept from the drive on.
  const test::CliRun replaced = Cli({"new", "C:\\旅行\\old.zel", "C:\\他", "--replace"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(Paths(Info("C:\\旅行\\old.zel")), std::vector<std::string>{"C:\\他\\z.bmp"});
}

// In each folder, files and sub-folders are ordered together by name. In b, "c" sorts before
// "x.bmp", so y.bmp comes before x.bmp. Inside 木, "b" sorts before "c.bmp".
TEST_F(AlbumCommandsTest, RecursiveTakesSubFoldersDepthFirstInNameOrder) {
  Picture("木\\a.bmp");
  Picture("木\\b\\x.bmp");
  Picture("木\\b\\c\\y.bmp");
  Picture("木\\c.bmp");
  // An empty sub-folder adds nothing and, unlike the link, draws no warning.
  ASSERT_TRUE(drive_.MakeDir(Cp932("木\\b\\空")));
  // A link back up the tree would take the pictures again, without end.
  std::filesystem::create_directory_symlink("..", drive_.HostPath(Cp932("木\\b\\up")));

  // The only warning is for the link. Without it, the folder walk would re-enter 木 over and over.
  const test::CliRun run = Cli({"new", "C:\\木.zel", "C:\\木", "--recursive"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "zelresize-cli: warning: C:\\木\\b\\up: left out: a link to a folder, which "
            "--recursive does not follow\n");
  EXPECT_EQ(run.out, "Album C:\\木.zel (" + drive_.Root() +
                         "/木.zel): 4 pictures; 1 left out, as listed above\n");
  EXPECT_EQ(Paths(Info("C:\\木.zel")),
            (std::vector<std::string>{"C:\\木\\a.bmp", "C:\\木\\b\\c\\y.bmp", "C:\\木\\b\\x.bmp",
                                      "C:\\木\\c.bmp"}));

  // A tree without a picture in it is refused as a folder without one is.
  const test::CliRun empty = Cli({"new", "C:\\空.zel", "C:\\木\\b\\空", "--recursive"});
  // Status 1 means a refusal with nothing written.
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err,
            "zelresize-cli: C:\\木\\b\\空: the folder holds no pictures that the readers or the "
            "plug-ins take; nothing written\n");

  // A folder given to resize is taken alike.
  const test::CliRun resized =
      Cli({"resize", "C:\\木", "--recursive", "--out", "C:\\小", "--quiet"});
  // resize walks the same tree, so it reaches the same 4 pictures, this time with its own output
  // folder.
  ASSERT_EQ(resized.status, 0) << resized.err;
  EXPECT_NE(resized.out.find("Wrote 4 of 4 pictures"), std::string::npos) << resized.out;
}

// Every case must end with status 1 and leave the album's path exactly as it was, whether a file,
// a folder or nothing.
TEST_F(AlbumCommandsTest, NewRefusesWhatItCannotMakeWholeAndWritesNothing) {
  Picture("旅行\\a.bmp");
  ASSERT_TRUE(drive_.WriteFile(Cp932("旅行\\メモ.txt"), std::string("not a picture")));
  ASSERT_TRUE(drive_.MakeDir(Cp932("空")));
  ASSERT_TRUE(Write("旅行\\old.zel", test::WorkedExample()));
  // The cover case has only one picture: C:\旅行 holds a.bmp, while メモ.txt and old.zel are left out,
  // so item 2 does not exist.
  const struct {
    std::vector<std::string> args;
    std::string album;  // relative, UTF-8: left as it was (or not made)
    std::string error;
  } cases[] = {
      {{"C:\\旅行\\new.zel", "C:\\旅行\\a.bmp", "C:\\旅行\\無.bmp"},
       "旅行\\new.zel",
       "C:\\旅行\\無.bmp: no such file or folder"},
      {{"C:\\旅行\\new.zel", "C:\\旅行\\メモ.txt"},
       "旅行\\new.zel",
       "C:\\旅行\\メモ.txt: not a picture that the built-in readers or the plug-ins can read"},
      {{"C:\\旅行\\new.zel", "C:\\空"},
       "旅行\\new.zel",
       "C:\\空: the folder holds no pictures that the readers or the plug-ins take"},
      {{"C:\\旅行\\new.zel", "C:\\旅行", "--cover", "2"},
       "旅行\\new.zel",
       "--cover 2: no such item; the album has only item 1"},
      {{"C:\\旅行\\new", "C:\\旅行"}, "旅行\\new", "C:\\旅行\\new: an album's name ends in .zel"},
      {{"C:\\旅行\\old.zel", "C:\\旅行"},
       "旅行\\old.zel",
       "C:\\旅行\\old.zel: the file exists already (--replace replaces an album)"},
      {{"C:\\旅行\\メモ.zel", "C:\\旅行"}, "旅行\\メモ.zel", ""},  // made below, as a text file
      {{"C:\\空.zel", "C:\\旅行"}, "空.zel", "C:\\空.zel: a folder has that name"},
  };
  // These are made after the table but before the loop, so the メモ.zel and 空.zel cases meet a text
  // file and a folder.
  ASSERT_TRUE(drive_.WriteFile(Cp932("旅行\\メモ.zel"), std::string("notes")));
  ASSERT_TRUE(drive_.MakeDir(Cp932("空.zel")));
  for (const auto& c : cases) {
    std::vector<std::string> args = {"new"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A case with no error text gets --replace. Its refusal then comes from the existing file not
    // being an album, not from the name being taken.
    if (c.error.empty()) args.push_back("--replace");
    SCOPED_TRACE(args[1]);
    // Read per case before the run. nullopt also covers an album that must not come into being.
    const std::optional<std::string> before = Read(c.album);
    const test::CliRun run = Cli(args);
    EXPECT_EQ(run.status, 1);
    const std::string error =
        c.error.empty()
            ? args[1] + ": the file is not a Zel album, which --replace alone may replace"
            : c.error;
    // Its last line, after what a folder given leaves out.
    EXPECT_TRUE(run.err.ends_with("zelresize-cli: " + error + "; nothing written\n")) << run.err;
    // Comparing with `before` shows that a refused command writes nothing, not even part of an
    // album.
    EXPECT_EQ(Read(c.album), before);
  }
}

// An album that holds what this program does not know (a header parameter 5, an item parameter
// 0x86) keeps it, and every byte that a change does not touch.
TEST_F(AlbumCommandsTest, SetChangesOnlyWhatItIsAsked) {
  // Parameters this program does not know, one in the header and one on items 1 and 2. Because
  // whole files are compared below, these must survive every rewrite byte for byte.
  const Bytes headerForeign = test::IntParam(5, 77);
  const Bytes itemForeign = test::TextParam(0x86, "kept");
  const std::string album = Cp932("C:\\写真\\旅.zel");
  // Builds the whole expected file from the only values the steps change: the stored cover, the
  // title, and item 2's caption and transform. Item 1's transform 3 and caption 海 stay fixed.
  const auto file = [&](std::int32_t cover, const std::string& title, const std::string& caption,
                        std::int32_t transform) {
    return ZelFile(HeaderParams(cover, title, album, headerForeign),
                   {ItemParams(0, "a.jpg", 3, Cp932("海"), itemForeign),
                    ItemParams(1, "D:\\b.jpg", transform, caption, itemForeign),
                    ItemParams(0, Cp932("中\\c.jpg"))});
  };
  // Starts from cover 0, title Trip, caption sea and transform 0.
  ASSERT_TRUE(Write("写真\\旅.zel", file(0, "Trip", "sea", 0)));

  const struct {
    std::vector<std::string> args;
    Bytes expected;
  } steps[] = {
      {{"--item", "2", "--caption", "x"}, file(0, "Trip", "x", 0)},
      {{"--item", "2", "--transform", "6"}, file(0, "Trip", "x", 6)},
      {{"--title", "夏", "--cover", "3"}, file(2, Cp932("夏"), "x", 6)},
      {{"--item", "2", "--caption", "", "--transform", "0", "--title", ""}, file(2, "", "", 0)},
  };
  for (const auto& step : steps) {
    std::vector<std::string> args = {"set", "C:\\写真\\旅.zel"};
    args.insert(args.end(), step.args.begin(), step.args.end());
    const test::CliRun run = Cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // A successful set prints nothing, on standard output or standard error.
    EXPECT_EQ(run.out + run.err, "");
    // The bytes are compared in full, so item 3 and the foreign parameters must come back
    // unchanged.
    EXPECT_EQ(Read("写真\\旅.zel"), Text(step.expected)) << args[2];
  }
}

// The numbers are those info shows; the cover stays with its picture wherever it goes.
TEST_F(AlbumCommandsTest, AddRemoveAndMoveReorderItemsAndKeepTheCover) {
  for (const char* name : {"p1.bmp", "p2.bmp", "p3.bmp", "q.bmp", "r.bmp", "s.bmp"}) {
    Picture(std::string("写真\\") + name);
  }
  // The album starts as p1, p2, p3, with the cover on p2 (number 2).
  ASSERT_EQ(Cli({"new", "C:\\写真\\旅.zel", "C:\\写真\\p1.bmp", "C:\\写真\\p2.bmp",
                 "C:\\写真\\p3.bmp", "--cover", "2"})
                .status,
            0);
  // Traced for cover and order. "move 1 3" puts p1 third, so p2 becomes 1. "add … --at 2" inserts
  // q and r before the old item 2. "remove 2 6 2" uses the numbers from before the removal, counts
  // the repeated 2 once, and drops q and s, leaving p2 at 4. "add" without --at appends to the
  // end.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> names;  // in album order
    int cover;                       // its number
  } steps[] = {
      {{"move", "1", "3"}, {"p2", "p3", "p1"}, 1},
      {{"add", "C:\\写真\\q.bmp", "C:\\写真\\r.bmp", "--at", "2"}, {"p2", "q", "r", "p3", "p1"}, 1},
      {{"move", "1", "4"}, {"q", "r", "p3", "p2", "p1"}, 4},
      {{"move", "5", "1"}, {"p1", "q", "r", "p3", "p2"}, 5},
      {{"add", "C:\\写真\\s.bmp", "--at", "6"}, {"p1", "q", "r", "p3", "p2", "s"}, 5},
      {{"remove", "2", "6", "2"}, {"p1", "r", "p3", "p2"}, 4},
      {{"add", "C:\\写真\\q.bmp"}, {"p1", "r", "p3", "p2", "q"}, 4},
      {{"move", "2", "2"}, {"p1", "r", "p3", "p2", "q"}, 4},
      {{"remove", "4"}, {"p1", "r", "p3", "q"}, 1},  // the cover gone: the first is the cover
  };
  for (const auto& step : steps) {
    std::vector<std::string> args = step.args;
    // The album's path always comes right after the command word.
    args.insert(args.begin() + 1, "C:\\写真\\旅.zel");
    SCOPED_TRACE(testing::PrintToString(args));
    const test::CliRun run = Cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json info = Info("C:\\写真\\旅.zel");
    std::vector<std::string> expected;
    for (const std::string& name : step.names) expected.push_back("C:\\写真\\" + name + ".bmp");
    EXPECT_EQ(Paths(info), expected);
    // cover_no counts from 1, as info prints it. cover is the stored zero-based index.
    EXPECT_EQ(info["cover_no"], step.cover);
    EXPECT_EQ(info["cover"], step.cover - 1);
  }
}

TEST_F(AlbumCommandsTest, ChangesThatCannotBeMadeWriteNothing) {
  Picture("写真\\p.bmp");
  // This album holds one item, so every number other than 1 names no item.
  ASSERT_TRUE(Write("写真\\旅.zel", test::WorkedExample()));  // one item
  const Bytes whole = test::WorkedExample();
  // The worked example without its last 8 bytes, so it lacks the end marker.
  const Bytes cut(whole.begin(), whole.end() - 8);  // no end marker
  ASSERT_TRUE(Write("写真\\cut.zel", cut));
  ASSERT_TRUE(drive_.WriteFile(Cp932("写真\\メモ.txt"), std::string("not an album")));
  // A minimal GFI index, which can be read but is refused for changes.
  ASSERT_TRUE(
      drive_.WriteFile(Cp932("写真\\index.gfi"),
                       std::string("--- GFI File Ver1.0 ---\r\n<MAIN>\r\nTitle=T\r\nNum=1\r\n"
                                   "<F=1>\r\nFileN=p.bmp\r\n")));
  const std::string album = "C:\\写真\\旅.zel";
  // Each message names the argument as the user wrote it: item, TO, --cover, --item or --at.
  const struct {
    std::vector<std::string> args;
    // "remove 1 2" is refused as a whole even though item 1 exists. "--at 3" fails because with
    // one item the last valid position is 2, which appends.
    std::string error;  // after "zelresize-cli: "
  } cases[] = {
      {{"remove", album, "0"}, "item 0: no such item; the album has only item 1"},
      {{"remove", album, "1", "2"}, "item 2: no such item; the album has only item 1"},
      {{"move", album, "1", "3"}, "TO 3: no such item; the album has only item 1"},
      {{"set", album, "--cover", "-1"}, "--cover -1: no such item; the album has only item 1"},
      {{"set", album, "--item", "2", "--caption", "x"},
       "--item 2: no such item; the album has only item 1"},
      {{"add", album, "C:\\写真\\p.bmp", "--at", "3"},
       "--at 3: no such item; the album has only item 1"},
      {{"add", album, "C:\\写真\\無.bmp"}, "C:\\写真\\無.bmp: no such file or folder"},
      {{"set", "C:\\写真\\メモ.txt", "--title", "x"},
       "C:\\写真\\メモ.txt: not a complete Zel album or GFI index file"},
      {{"remove", "C:\\写真\\cut.zel", "1"},
       "C:\\写真\\cut.zel: not a complete Zel album or GFI index file"},
      {{"add", "C:\\写真\\無.zel", "C:\\写真\\p.bmp"}, "C:\\写真\\無.zel: no such file"},
      {{"set", "C:\\写真\\index.gfi", "--title", "x"},
       "C:\\写真\\index.gfi: a GFI index file is only read; make a Zel album of it with `convert` "
       "and change that"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // substr(3) drops the leading "C:\", leaving the relative UTF-8 path that Read expects.
    const std::optional<std::string> before = Read(c.args[1].substr(3));
    const test::CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zelresize-cli: " + c.error + "; nothing written\n");
    EXPECT_EQ(Read(c.args[1].substr(3)), before);
  }

  // Usage errors, told before the album is touched.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set", album},
                                               {"set", album, "--item", "1"},
                                               {"set", album, "--caption", "x"},
                                               {"set", album, "--item", "1", "--transform", "8"},
                                               {"set", album, "--cover", "one"},
                                               {"remove", album},
                                               {"remove", album, "two"},
                                               {"move", album, "1"},
                                               {"add", album}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    // Status 2 means a usage error, such as set with nothing to set, --caption without --item, a
    // transform of 8, or a number that is not digits.
    EXPECT_EQ(Cli(args).status, 2);
  }
  // After all the refused and misused commands, the one-item album is still the worked example.
  EXPECT_EQ(Read("写真\\旅.zel"), Text(test::WorkedExample()));
}

}  // namespace
}  // namespace zel
