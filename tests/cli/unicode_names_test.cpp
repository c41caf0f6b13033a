// zelresize-cli on names that the album's character set, CP932, cannot hold (é, Hangul, emoji)
// or holds only folded together with another (〜 U+301C and ～ U+FF5E are one code).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

std::string Cp932(const std::string& utf8) { return platform::Utf8ToCp932(utf8).value(); }

class UnicodeNamesTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  // C:\A\trip.gfi lists C:\A\冬〜春.bmp, whose program path cannot say which of 〜 and ～ it has.
  void SetUp() override {
    ASSERT_TRUE(drive.MakeDir("A"));
    ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, Cp932("C:\\A\\冬〜春.bmp"), nullptr, 0,
                               MakeDib(64, 48, 24, 0)),
              WriteResult::kWritten);
    // The file was made with the character that CP932 converts to: ～ U+FF5E.
    ASSERT_TRUE(fs::exists(Host("A/冬～春.bmp")));
    ASSERT_TRUE(drive.WriteFile("A\\trip.gfi",
                                "--- GFI File Ver1.0 ---\r\n<MAIN>\r\nTitle=Trip\r\n"
                                "Num=1\r\nGet=1\r\n<F=1>\r\nFileN=" +
                                    Cp932("冬〜春.bmp") + "\r\n"));
  }

  std::string Host(const std::string& relativeUtf8) const {
    return drive.Root() + "/" + relativeUtf8;
  }

  // Every entry below the drive's root, as host paths.
  std::set<std::string> Entries() const {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(drive.Root())) {
      entries.insert(entry.path().string());
    }
    return entries;
  }

  test::CliRun Run(std::vector<std::string> args) { return test::RunCliOn(drive, std::move(args)); }
};

TEST_F(UnicodeNamesTest, APictureIsFoundWhicheverWayItIsSpelled) {
  for (const char* onDisk : {"冬～春.bmp", "冬〜春.bmp"}) {
    SCOPED_TRACE(onDisk);
    fs::rename(Host("A/冬～春.bmp"), Host(std::string("A/") + onDisk));
    const test::CliRun resize =
        Run({"resize", "C:\\A\\trip.gfi", "--format", "bmp", "--out", "C:\\A\\out", "--yes"});
    EXPECT_EQ(resize.status, 0) << resize.err;
    EXPECT_NE(resize.out.find("Wrote 1 of 1 picture "), std::string::npos) << resize.out;
    // Typed in the other spelling than the disk's.
    for (const char* typed : {"C:\\A\\冬〜春.bmp", "C:\\A\\冬～春.bmp"}) {
      const test::CliRun picture = Run({"picture", typed, "C:\\A\\small.bmp", "--yes"});
      EXPECT_EQ(picture.status, 0) << typed << ": " << picture.err;
    }
    fs::rename(Host(std::string("A/") + onDisk), Host("A/冬～春.bmp"));
  }
}

TEST_F(UnicodeNamesTest, OutputGoesIntoTheFolderAsItIsSpelledOnDisk) {
  struct Case {
    const char* onDisk;  // the user's folder, below C:\A
    const char* typed;   // --out, as a program path or as a host path below the drive
    bool hostPath;
  };
  const Case cases[] = {
      {"旅行〜2023", "A\\旅行〜2023", false},
      {"旅行～2023", "A\\旅行〜2023", false},
      {"旅行〜2023", "A\\旅行～2023", false},
      {"旅行〜2023", "A/旅行～2023", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.onDisk) + " / " + c.typed);
    const std::string folder = Host(std::string("A/") + c.onDisk);
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string out =
        c.hostPath ? drive.Root() + "/" + c.typed : std::string("C:\\") + c.typed;
    const test::CliRun run =
        Run({"resize", "C:\\A\\trip.gfi", "--format", "bmp", "--out", out, "--yes"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(folder + "/OutGrp00000.bmp"));
    EXPECT_TRUE(fs::exists(folder + "/RS_trip.zel"));
    // Nothing went into a folder beside it.
    for (const auto& entry : fs::directory_iterator(Host("A"))) {
      EXPECT_FALSE(entry.is_directory() && entry.path() != folder) << entry.path();
    }
    fs::remove_all(folder);
  }
}

TEST_F(UnicodeNamesTest, NewNamesAreMadeAsTyped) {
  const test::CliRun run = Run({"resize", "C:\\A\\trip.gfi", "--format", "bmp", "--out",
                                "C:\\A\\新〜フォルダ", "--album-name", "旅−1.zel"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(Host("A/新〜フォルダ/OutGrp00000.bmp")));
  EXPECT_TRUE(fs::exists(Host("A/新〜フォルダ/旅−1.zel")));  // U+2212, not U+FF0D
  EXPECT_FALSE(fs::exists(Host("A/新～フォルダ")));

  const test::CliRun copy = Run({"convert", "C:\\A\\trip.gfi", "C:\\A\\コピー‖.zel"});
  EXPECT_EQ(copy.status, 0) << copy.err;
  EXPECT_TRUE(fs::exists(Host("A/コピー‖.zel")));  // U+2016, not U+2225
}

// A name with a character that CP932 has no form for is refused as typed, before anything is
// read or written: it would otherwise read or write a name with '?' in its place.
TEST_F(UnicodeNamesTest, ArgumentsWithoutAFormAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // after "zelresize-cli: "
  };
  const std::string hostOut = drive.Root() + "/café";
  const Case cases[] = {
      {{"info", "C:\\A\\café.zel"},
       "C:\\A\\café.zel: 'é' has no form in the album's character set (CP932)"},
      {{"resize", "C:\\A\\trip.gfi", "--out", "C:\\A\\café", "--format", "bmp"},
       "--out C:\\A\\café: 'é' has no form in the album's character set (CP932)"},
      {{"resize", "C:\\A\\trip.gfi", "--out", hostOut},
       "--out " + hostOut + ": 'é' has no form in the album's character set (CP932)"},
      {{"resize", "C:\\A\\trip.gfi", "--title", "Trip 😀"},
       "--title Trip 😀: '😀' has no form in the album's character set (CP932)"},
      {{"resize", "C:\\A\\trip.gfi", "--album-name", "über.zel"},
       "--album-name über.zel: 'ü' has no form in the album's character set (CP932)"},
      {{"convert", "C:\\A\\trip.gfi", "C:\\A\\서울.zel"},
       "C:\\A\\서울.zel: '서' has no form in the album's character set (CP932)"},
      {{"new", "C:\\A\\new.zel", "C:\\A", "--title", "café"},
       "--title café: 'é' has no form in the album's character set (CP932)"},
      {{"set", "C:\\A\\trip.gfi", "--item", "1", "--caption", "😀"},
       "--caption 😀: '😀' has no form in the album's character set (CP932)"},
      {{"picture", "C:\\A\\冬〜春.bmp", "C:\\A\\\xE9t\xE9.bmp"},
       "C:\\A\\\xE9t\xE9.bmp: it is not UTF-8 text, as the terminal's arguments must be"},
  };
  const std::set<std::string> before = Entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.message);
    const test::CliRun run = Run(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("zelresize-cli: " + c.message + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(Entries(), before);
  }
}

// A folder's picture whose name an album cannot hold is left out with a warning that names it;
// the other pictures still make the album.
TEST_F(UnicodeNamesTest, AFolderPictureWithoutAFormIsLeftOutAndNamed) {
  ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, "C:\\A\\b.bmp", nullptr, 0, MakeDib(8, 8, 24, 0)),
            WriteResult::kWritten);
  fs::copy_file(Host("A/b.bmp"), Host("A/été.bmp"));

  const test::CliRun run = Run({"new", "C:\\A\\new.zel", "C:\\A"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "zelresize-cli: warning: C:\\A\\été.bmp: left out: 'é' has no form in the album's "
            "character set (CP932)\n"
            "zelresize-cli: warning: C:\\A\\trip.gfi: left out: not a picture that the built-in "
            "readers or the plug-ins can read\n");
  const test::CliRun info = Run({"info", "C:\\A\\new.zel"});
  EXPECT_NE(info.out.find("items: 2\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace zel
