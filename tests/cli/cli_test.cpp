// zelresize-cli run as a separate program on albums in a temporary drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tests/album/zel_bytes.h"
#include "tests/cli/cli_runner.h"
#include "tests/cli/peaks_tell_memory.h"
#include "tests/testkit/temp_drive.h"
#include "tests/testkit/unusual_entries.h"

namespace zel {
namespace {

using test::Bytes;
using test::HeaderParams;
using test::ItemParams;
using test::ZelFile;

using test::CliRun;

class CliTest : public ::testing::Test {
 protected:
  CliRun Cli(std::vector<std::string> args) { return test::RunCliOn(drive_, std::move(args)); }
  Bytes Read(std::string_view relative) const {
    const std::optional<std::string> text = drive_.ReadFile(relative);
    return text ? Bytes(text->begin(), text->end()) : Bytes();
  }
  static int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  testkit::TempDrive drive_{'C'};
};

TEST_F(CliTest, ConvertRewritesTheWorkedExampleUnchanged) {
  ASSERT_TRUE(drive_.WriteFile("A\\album.zel", test::WorkedExample()));
  const CliRun run = Cli({"convert", "C:\\A\\album.zel", "C:\\A\\copy.zel"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // Only the album's own path, which it records, is new.
  EXPECT_EQ(Read("A\\copy.zel"),
            ZelFile(HeaderParams(0, "Trip", "C:\\A\\copy.zel"), {ItemParams(0, "p.jpg")}));
}

TEST_F(CliTest, ConvertTurnsAGfiIndexIntoAZelFile) {
  ASSERT_TRUE(
      drive_.WriteFile("A\\index.gfi",
                       "--- GFI File Ver1.0 ---\r\n<MAIN>\r\nTitle=Trip\r\nNum=2\r\nGet=2\r\n"
                       "<F=1>\r\nFileN=p.jpg\r\n<F=2>\r\nComment=Sea\r\nFileF=D:\\q.jpg\r\n"));
  const CliRun run = Cli({"convert", "C:\\A\\index.gfi", "C:\\A\\album.zel"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("A\\album.zel"),
            ZelFile(HeaderParams(1, "Trip", "C:\\A\\album.zel"),
                    {ItemParams(0, "p.jpg"), ItemParams(1, "D:\\q.jpg", 0, "Sea")}));
}

TEST_F(CliTest, ConvertWritesNothingForAnAlbumNotReadWhole) {
  const Bytes good = test::WorkedExample();
  ASSERT_TRUE(drive_.WriteFile("A\\cut.zel", Bytes(good.begin(), good.end() - 9)));
  ASSERT_TRUE(drive_.WriteFile("A\\out.zel", std::string("keep")));
  const CliRun run = Cli({"convert", "C:\\A\\cut.zel", "C:\\A\\out.zel"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), 1) << run.err;
  EXPECT_EQ(drive_.ReadFile("A\\out.zel"), "keep");

  const CliRun missing = Cli({"convert", "C:\\A\\none.zel", "C:\\A\\new.zel"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "zelresize-cli: C:\\A\\none.zel: no such file; nothing written\n");
  EXPECT_FALSE(drive_.Exists("A\\new.zel"));

  // Albums that cannot be written, each with its reason.
  ASSERT_TRUE(drive_.WriteFile("A\\album.zel", good));
  ASSERT_TRUE(drive_.WriteFile("A\\locked.zel", good));
  std::filesystem::permissions(drive_.HostPath("A/locked.zel"), std::filesystem::perms::owner_read);
  ASSERT_TRUE(drive_.MakeDir("A\\folder.zel"));
  ASSERT_TRUE(testkit::MakePipe(drive_.HostPath("A/pipe.zel")));
  const struct {
    const char* target;
    const char* reason;
  } cases[] = {
      {"C:\\no\\such\\album.zel", "its folder does not exist"},
      {"C:\\A\\locked.zel", "the album file is read-only"},
  };
  for (const auto& c : cases) {
    const CliRun unwritable = Cli({"convert", "C:\\A\\album.zel", c.target, "--replace"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "zelresize-cli: " + std::string(c.target) +
                                  ": the album could not be written: " + c.reason + "\n");
  }

  const CliRun folder = Cli({"convert", "C:\\A\\album.zel", "C:\\A\\folder.zel", "--replace"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err,
            "zelresize-cli: C:\\A\\folder.zel: a folder has that name; nothing written\n");

  // Nor is a pipe: it is left as it is, never written into.
  const CliRun pipe = Cli({"convert", "C:\\A\\album.zel", "C:\\A\\pipe.zel", "--replace"});
  EXPECT_EQ(pipe.status, 1);
  EXPECT_TRUE(std::filesystem::is_fifo(drive_.HostPath("A/pipe.zel")));

  // A full disk is said in the system's words: a small one, filled, where this machine mounts it.
  ASSERT_TRUE(drive_.MakeDir("A\\small"));
  const testkit::SmallDisk small(drive_.HostPath("A/small"), 4096);
  if (small.Mounted()) {
    ASSERT_TRUE(drive_.WriteFile("A\\small\\filler", std::string(4096, 'x')));
    const CliRun full = Cli({"convert", "C:\\A\\album.zel", "C:\\A\\small\\full.zel"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(
        full.err,
        "zelresize-cli: C:\\A\\small\\full.zel: the album could not be written: writing the file "
        "failed; an album that was there is left whole (No space left on device)\n");
  }

  // A device is no album, which alone is replaced.
  if (!std::filesystem::exists("/dev/full")) return;
  std::filesystem::create_symlink("/dev/full", drive_.HostPath("A/full.zel"));
  const CliRun full = Cli({"convert", "C:\\A\\album.zel", "C:\\A\\full.zel", "--replace"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "zelresize-cli: C:\\A\\full.zel: the file is not a Zel album, which --replace alone "
            "may replace; nothing written\n");
}

TEST_F(CliTest, InfoPrintsTheAlbum) {
  // A title and a caption in Japanese: stored in CP932, printed in UTF-8.
  const std::string title = platform::Utf8ToCp932("旅 Trip").value();
  const std::string caption = platform::Utf8ToCp932("海").value();
  ASSERT_TRUE(drive_.WriteFile(
      "A\\album.zel", ZelFile(HeaderParams(1, title, "C:\\A\\album.zel"),
                              {ItemParams(0, "p.jpg"), ItemParams(1, "D:\\q.jpg", 3, caption)})));
  const CliRun text = Cli({"info", "C:\\A\\album.zel"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out,
            "file: C:\\A\\album.zel\n"
            "title: 旅 Trip\n"
            "cover: 2\n"
            "items: 2\n"
            "item 1: C:\\A\\p.jpg\n"
            "  caption: \n"
            "  transform: 0\n"
            "item 2: D:\\q.jpg\n"
            "  caption: 海\n"
            "  transform: 3\n");
  EXPECT_EQ(text.err, "");

  const CliRun json = Cli({"info", "--json", "C:\\A\\album.zel"});
  EXPECT_EQ(json.status, 0);
  nlohmann::json parsed = nlohmann::json::parse(json.out);
  // Where a picture lies on this machine; nowhere for a drive that is not mapped.
  EXPECT_EQ(parsed["items"][0]["hostPath"], drive_.Root() + "/A/p.jpg");
  EXPECT_TRUE(parsed["items"][1]["hostPath"].is_null());
  for (auto& item : parsed["items"]) item.erase("hostPath");
  EXPECT_EQ(parsed, nlohmann::json::parse(R"({
    "file": "C:\\A\\album.zel", "title": "旅 Trip", "cover": 1, "cover_no": 2,
    "items": [{"no": 1, "path": "C:\\A\\p.jpg", "caption": "", "transform": 0},
              {"no": 2, "path": "D:\\q.jpg", "caption": "海", "transform": 3}]})"));

  // A cover index that names no item (an empty album) is no cover number.
  ASSERT_TRUE(
      drive_.WriteFile("A\\empty.zel", ZelFile(HeaderParams(0, "", "C:\\A\\empty.zel"), {})));
  EXPECT_EQ(Cli({"info", "C:\\A\\empty.zel"}).out,
            "file: C:\\A\\empty.zel\ntitle: \ncover: none\nitems: 0\n");
  const nlohmann::json empty =
      nlohmann::json::parse(Cli({"info", "--json", "C:\\A\\empty.zel"}).out);
  EXPECT_EQ(empty["cover"], 0);
  EXPECT_TRUE(empty["cover_no"].is_null());
}

TEST_F(CliTest, InfoOnADamagedAlbumPrintsNoJsonAndOneMessage) {
  // The second item's path has a length of 300: one album message, within the one error line.
  Bytes bad;
  test::AppendWord(bad, 0x80);
  test::AppendWord(bad, 300);
  ASSERT_TRUE(drive_.WriteFile(
      "A\\album.zel", ZelFile(HeaderParams(0, "Trip", "C:\\A\\album.zel"),
                              {ItemParams(0, "p.jpg"), test::Concat({bad, ItemParams(0, "x")})})));
  const CliRun run = Cli({"info", "--json", "C:\\A\\album.zel"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zelresize-cli: C:\\A\\album.zel: not a complete Zel album or GFI index file (Reading "
            "the Zel file failed. ParamNo:0  Keyword:80)\n");
}

TEST_F(CliTest, InfoRefusesARunOfZerosAtItsFirstParameter) {
  // A sound start and then 4 GiB of zeros (a sparse file, as a disk full of holes leaves): each
  // zero keyword would otherwise be kept as a foreign parameter until memory ran out.
  const std::pair<const char*, std::vector<Bytes>> starts[] = {
      {"A\\header.zel", {}}, {"A\\items.zel", {ItemParams(0, "p.jpg")}}};
  for (const auto& [name, items] : starts) {
    Bytes bytes = ZelFile(HeaderParams(0, "Trip", "C:\\A\\album.zel"), items);
    bytes.resize(bytes.size() - 8);  // the zeros come where the end markers were
    ASSERT_TRUE(drive_.WriteFile(name, bytes));
    std::filesystem::resize_file(drive_.HostPath(name), std::uint64_t{4} << 30);
  }
  // `title` reads no further than the cover picture, which the items' album has.
  const std::vector<std::vector<std::string>> runs = {
      {"info", "C:\\A\\header.zel"}, {"title", "C:\\A\\header.zel"}, {"info", "C:\\A\\items.zel"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a complete Zel album"), std::string::npos) << run.err;
    if (test::kPeaksTellMemory) {
      EXPECT_LT(run.peakKiB, 64u * 1024);
    }
  }
}

TEST_F(CliTest, InfoAsJsonTakesNoMoreMemoryThanAsText) {
  // Many items make the memory of the output tell; where peaks tell nothing, a tenth will do.
  const int count = test::kPeaksTellMemory ? 200'000 : 20'000;
  std::vector<Bytes> items;
  for (int i = 0; i < count; ++i) {
    items.push_back(ItemParams(0, "picture" + std::to_string(i) + ".jpg", i % 8, "caption"));
  }
  ASSERT_TRUE(
      drive_.WriteFile("A\\big.zel", ZelFile(HeaderParams(0, "Big", "C:\\A\\big.zel"), items)));
  const CliRun text = Cli({"info", "C:\\A\\big.zel"});
  const CliRun json = Cli({"info", "--json", "C:\\A\\big.zel"});
  ASSERT_EQ(text.status, 0);
  ASSERT_EQ(json.status, 0);
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  ASSERT_EQ(parsed["items"].size(), static_cast<std::size_t>(count));
  EXPECT_EQ(parsed["items"][count - 1]["path"],
            "C:\\A\\picture" + std::to_string(count - 1) + ".jpg");
  // The document is the same; only the output's own copy could differ.
  if (test::kPeaksTellMemory) {
    EXPECT_LT(json.peakKiB, text.peakKiB + text.peakKiB / 4)
        << "text " << text.peakKiB << " KiB, JSON " << json.peakKiB << " KiB";
  }
}

TEST_F(CliTest, InfoSaysWhyAnAlbumCannotBeRead) {
  ASSERT_TRUE(drive_.MakeDir("A\\folder.zel"));
  ASSERT_TRUE(drive_.WriteFile("A\\text.zel", std::string("not an album")));
  const struct {
    const char* album;
    const char* why;
  } cases[] = {
      {"C:\\A\\none.zel", "no such file"},
      {"C:\\A\\folder.zel", "is a folder"},
      {"C:\\A\\text.zel", "not a complete Zel album or GFI index file"},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli({"info", c.album});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("zelresize-cli: ") + c.album + ": " + c.why + "\n");
  }
}

TEST_F(CliTest, TitlePrintsTitleAndCover) {
  ASSERT_TRUE(drive_.WriteFile("A\\album.zel", test::WorkedExample()));
  const CliRun run = Cli({"title", "C:\\A\\album.zel"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "title: Trip\ncover: C:\\A\\p.jpg\n");
  EXPECT_EQ(run.err, "");

  // No cover picture, each with the reason the reader found.
  ASSERT_TRUE(
      drive_.WriteFile("A\\empty.zel", ZelFile(HeaderParams(0, "Empty", "C:\\A\\e.zel"), {})));
  ASSERT_TRUE(drive_.WriteFile("A\\notes.txt", std::string("nothing of an album here")));
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"C:\\A\\empty.zel", "the album has no picture at its cover index"},
      {"C:\\A\\notes.txt", "not a complete Zel album or GFI index file"},
      {"C:\\A\\missing.zel", "no such file"},
      {"C:\\A", "is a folder"},
  };
  for (const auto& c : cases) {
    const CliRun failed = Cli({"title", c.file});
    EXPECT_EQ(failed.status, 1) << c.file;
    EXPECT_EQ(failed.err, "zelresize-cli: " + std::string(c.file) + ": " + c.reason + "\n");
  }
  EXPECT_EQ(Cli({"title", "C:\\A\\empty.zel"}).out, "title: Empty\ncover: \n");
}

TEST_F(CliTest, AlbumTextReachesTheTerminalWithItsControlCharactersShown) {
  // A title that would set the window's title, a picture name that would clear the screen, and a
  // caption whose line feed would begin an item of its own; DEL and a C1 control besides.
  const std::string title = "\x1b]0;owned\x07 trip";
  const std::string picture = "C:\\A\\e\x1b[2J.jpg";
  const std::string caption = "sea\nitem 9: C:\\A\\forged.jpg\r\t\x7f";
  ASSERT_TRUE(drive_.WriteFile("A\\album.zel", ZelFile(HeaderParams(0, title, "C:\\A\\album.zel"),
                                                       {ItemParams(1, picture, 0, caption)})));
  const CliRun info = Cli({"info", "C:\\A\\album.zel"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out,
            "file: C:\\A\\album.zel\n"
            "title: \\x1b]0;owned\\x07 trip\n"
            "cover: 1\n"
            "items: 1\n"
            "item 1: C:\\A\\e\\x1b[2J.jpg\n"
            "  caption: sea\\nitem 9: C:\\A\\forged.jpg\\r\\t\\x7f\n"
            "  transform: 0\n");

  const CliRun titleRun = Cli({"title", "C:\\A\\album.zel"});
  EXPECT_EQ(titleRun.status, 0) << titleRun.err;
  EXPECT_EQ(titleRun.out, "title: \\x1b]0;owned\\x07 trip\ncover: C:\\A\\e\\x1b[2J.jpg\n");

  // JSON escapes them itself: the values come back as stored.
  const nlohmann::json json =
      nlohmann::json::parse(Cli({"info", "--json", "C:\\A\\album.zel"}).out);
  EXPECT_EQ(json["title"], title);
  EXPECT_EQ(json["items"][0]["path"], picture);
  EXPECT_EQ(json["items"][0]["caption"], caption);
}

TEST_F(CliTest, UsageErrorsAndGlobalOptions) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"info"},
                                               {"convert", "C:\\A\\x.zel"},
                                               {"title", "a", "b"},
                                               {"info", "--bogus", "x"},
                                               {"nothing"},
                                               {}}) {
    EXPECT_EQ(Cli(args).status, 2);
  }
  const CliRun version = Cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(ZEL_VERSION_TEXT) + "\n");
  EXPECT_EQ(Cli({"info", "--help"}).status, 0);
}

}  // namespace
}  // namespace zel
