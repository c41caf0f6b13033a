// zelresize-cli speaks one language per run: Japanese under a Japanese locale, with the job's own
// texts as the desktop program shows them, and English otherwise; its questions name the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8).value(); }

class LanguageTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  // C:\旅行\trip.zel lists two pictures, one of them with a Japanese name.
  void SetUp() override {
    ZelPictureDocument album;
    album.SetTitle("Trip");
    for (const char* path : {"C:\\旅行\\p.bmp", "C:\\旅行\\写真.bmp"}) {
      ASSERT_EQ(platform::CreateDirectoryChain(Cp932(path)), 1);
      ASSERT_EQ(
          WritePictureFile(OutputFormat::kBmp, Cp932(path), nullptr, 0, MakeDib(64, 48, 24, 0)),
          WriteResult::kWritten);
      ASSERT_NE(album.AddItem(Cp932(path)), ZelDocument::kNoItem);
    }
    ASSERT_EQ(album.Save(Cp932("C:\\旅行\\trip.zel")), AlbumResult::kDone);
  }

  test::CliRun Resize(const std::vector<std::string>& environment,
                      std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"resize", "C:\\旅行\\trip.zel", "--format", "bmp"};
    args.insert(args.end(), more.begin(), more.end());
    return test::RunCliOn(drive, std::move(args), environment);
  }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What a job says in each language (one line per picture and the last, when no terminal
// watches), and words of the other one that must not be seen.
struct Language {
  std::vector<const char*> statusLines;
  const char* question;
  std::vector<const char*> notSeen;
};
const Language kEnglish = {
    {"(1/2)  p.bmp  Reading file\n", "(2/2)  写真.bmp  Reading file\n", "(2/2)  Finished.\n"},
    "1 of 2 output files exists: C:\\旅行\\OutGrp00001.bmp. Overwrite it? yes\n",
    {"処理", "ファイル", "（", "はい"}};
const Language kJapanese = {
    {"（1/2）  p.bmp  ファイル読み込み中\n", "（2/2）  写真.bmp  ファイル読み込み中\n",
     "（2/2）  処理が終了しました。\n"},
    "出力ファイルと同名のファイルが存在します。上書きしてよいですか？"
    "（2 個中 1 個。例: C:\\旅行\\OutGrp00001.bmp） はい\n",
    {"Reading file", "Finished", "Overwrite", "yes"}};

// The locale need not be installed: a Japanese one still chooses Japanese. An explicit C locale
// is English whatever LANGUAGE says; otherwise LANGUAGE comes first, as with every GNU program.
TEST_F(LanguageTest, EveryLineOfAJobIsInTheLanguageOfTheRun) {
  struct Case {
    std::vector<std::string> environment;
    bool japanese;
  };
  const Case cases[] = {
      {{}, false},
      {{"LANG=C.UTF-8"}, false},
      {{"LC_ALL=ja_JP.UTF-8"}, true},
      {{"LANG=ja_JP.UTF-8"}, true},
      {{"LANGUAGE=ja"}, true},
      {{"LANG=C.UTF-8", "LANGUAGE=ja"}, true},
      {{"LC_ALL=C", "LANGUAGE=ja"}, false},
      {{"LANG=ja_JP.UTF-8", "LC_MESSAGES=POSIX"}, false},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& variable : c.environment) trace += variable + " ";
    SCOPED_TRACE(trace);
    // Only the second output name is taken, as the question expects.
    for (const char* written : {"C:\\旅行\\OutGrp00000.bmp", "C:\\旅行\\RS_trip.zel"}) {
      static_cast<void>(platform::DeleteFile(Cp932(written)));
    }
    ASSERT_TRUE(drive.WriteFile(Cp932("旅行\\OutGrp00001.bmp"), "old"));
    const test::CliRun run = Resize(c.environment, {"--yes"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string all = run.out + run.err;
    EXPECT_FALSE(Has(all, "Alert")) << all;
    const Language& language = c.japanese ? kJapanese : kEnglish;
    for (const char* line : language.statusLines) {
      EXPECT_TRUE(Has(run.out, line)) << line << "\n" << run.out;
    }
    EXPECT_TRUE(Has(run.err, language.question)) << run.err;
    for (const char* other : language.notSeen)
      EXPECT_FALSE(Has(all, other)) << other << "\n" << all;
  }
}

// Each question says which files are in the way; without a terminal the answer is No, and the
// message says so.
TEST_F(LanguageTest, QuestionsNameTheFiles) {
  ASSERT_TRUE(drive.WriteFile(Cp932("旅行\\OutGrp00000.bmp"), "old"));
  ASSERT_TRUE(drive.WriteFile(Cp932("旅行\\OutGrp00001.bmp"), "old"));
  test::CliRun run = Resize({});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.err,
                  "2 of 2 output files exist, e.g. C:\\旅行\\OutGrp00000.bmp: overwrite "
                  "them? no (no terminal to ask; pass --yes to overwrite)\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "Existing files were not overwritten. Nothing was written.")) << run.err;

  ASSERT_TRUE(drive.WriteFile(Cp932("旅行\\RS_trip.zel"), "old"));
  run = Resize({"LANGUAGE=ja"}, {"--start", "2", "--no"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      Has(run.err,
          "同名の\".zel\"ファイルが存在します。上書きしてよいですか？（C:\\旅行\\RS_trip.zel）"
          " いいえ\n"))
      << run.err;
  EXPECT_EQ(drive.ReadFile(Cp932("旅行\\RS_trip.zel")).value(), "old");
}

// The summary and each picture's reason are in the language of the run too.
TEST_F(LanguageTest, TheSummaryIsInTheLanguageOfTheRun) {
  ASSERT_EQ(platform::DeleteFile(Cp932("C:\\旅行\\写真.bmp")), 1);
  for (const bool japanese : {false, true}) {
    const test::CliRun run = Resize(
        japanese ? std::vector<std::string>{"LANGUAGE=ja"} : std::vector<std::string>{}, {"--yes"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.out, japanese ? "2 枚中 1 枚の画像を C:\\旅行\\ "
                                      : "Wrote 1 of 2 pictures to C:\\旅行\\ "))
        << run.out;
    EXPECT_TRUE(
        Has(run.out, japanese ? "アルバム: C:\\旅行\\RS_trip.zel" : "Album: C:\\旅行\\RS_trip.zel"))
        << run.out;
    EXPECT_TRUE(Has(run.err,
                    japanese ? "zelresize-cli: 画像 2（C:\\旅行\\写真.bmp）: 読み込めませんでした: "
                               "ファイルがありません\n"
                             : "zelresize-cli: picture 2 (C:\\旅行\\写真.bmp) could not be "
                               "read: the file is missing\n"))
        << run.err;
  }
}

// A job that does not start says the desktop program's reason, once, in the language of the run.
TEST_F(LanguageTest, ARefusalIsTheJobsOwnReason) {
  for (const bool japanese : {false, true}) {
    const test::CliRun run = Resize(
        japanese ? std::vector<std::string>{"LC_ALL=ja_JP.UTF-8"} : std::vector<std::string>{},
        {"--start", "99999"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              japanese
                  ? "zelresize-cli: 出力ファイルの番号が99999を超えます。開始番号を小さくして"
                    "ください。 開始番号は 99999、アルバムの画像は 2 枚です。何も書き込んでい"
                    "ません。\n"
                  : "zelresize-cli: The output file numbers would pass 99999. Choose a smaller "
                    "start number. The start number is 99999 and the album has 2 pictures. "
                    "Nothing was written.\n");
  }
}

// Every other message says the same in Japanese, as a whole sentence in Japanese order; in English
// it is unchanged.
TEST_F(LanguageTest, EveryKindOfMessageIsInTheLanguageOfTheRun) {
  // A picture in the album's folder whose name the album cannot hold.
  std::filesystem::copy_file(drive.Root() + "/旅行/p.bmp", drive.Root() + "/旅行/été.bmp");
  struct Case {
    const char* kind;
    std::vector<std::string> args;
    int status;
    std::string english;
    std::string japanese;
  };
  const Case cases[] = {
      {"an album command's refusal",
       {"remove", "C:\\旅行\\trip.zel", "5"},
       1,
       "zelresize-cli: item 5: no such item; the album has items 1 to 2; nothing written\n",
       "zelresize-cli: 画像 5: その番号の画像はありません。アルバムの画像は 1 から 2 までです。"
       "何も書き込んでいません\n"},
      {"an unmapped drive",
       {"info", "D:\\旅行\\夏.zel"},
       1,
       "zelresize-cli: D:\\旅行\\夏.zel: drive D: is not mapped; remember it with "
       "'zelresize-cli drive D DIR' or map it with --drive D=DIR or ZELRESIZE_DRIVES=\"D=DIR\"\n",
       "zelresize-cli: D:\\旅行\\夏.zel: ドライブ D: は割り当てられていません。"
       "'zelresize-cli drive D DIR' で記憶させるか、--drive D=DIR か ZELRESIZE_DRIVES=\"D=DIR\" "
       "で割り当ててください\n"},
      {"a CP932 refusal",
       {"set", "C:\\旅行\\trip.zel", "--title", "café"},
       2,
       "zelresize-cli: --title café: 'é' has no form in the album's character set (CP932)\n",
       "zelresize-cli: --title café: 'é' はアルバムの文字セット（CP932）にない文字です\n"},
      {"a usage error from an option check",
       {"resize", "C:\\旅行\\trip.zel", "--method", "lanczos"},
       2,
       "zelresize-cli: --method: expected nearest, bilinear, cubic or lanczos3, not 'lanczos' (see "
       "'zelresize-cli resize --help')\n",
       "zelresize-cli: --method: 'lanczos' は使えません。nearest, bilinear, cubic か lanczos3 を"
       "指定してください（'zelresize-cli resize --help' を参照してください）\n"},
      {"a parse error that the option parser words",
       {"resize", "C:\\旅行\\trip.zel", "--yes", "--no"},
       2,
       "zelresize-cli: --yes excludes --no (see 'zelresize-cli resize --help')\n",
       "zelresize-cli: --yes と --no は同時に指定できません（'zelresize-cli resize --help' "
       "を参照して"
       "ください）\n"},
      {"a folder picture left out",
       {"new", "C:\\新.zel", "C:\\旅行"},
       0,
       "zelresize-cli: warning: C:\\旅行\\été.bmp: left out: 'é' has no form in the album's "
       "character set (CP932)\n"
       "zelresize-cli: warning: C:\\旅行\\trip.zel: left out: not a picture that the built-in "
       "readers or the plug-ins can read\n",
       "zelresize-cli: 警告: C:\\旅行\\été.bmp: 除外しました: 'é' はアルバムの文字セット（CP932）"
       "にない文字です\n"
       "zelresize-cli: 警告: C:\\旅行\\trip.zel: 除外しました: 組み込みの読み込み処理でもプラグイン"
       "でも読めない画像です\n"},
  };
  for (const Case& c : cases) {
    for (const bool japanese : {false, true}) {
      SCOPED_TRACE(std::string(c.kind) + (japanese ? " in Japanese" : " in English"));
      static_cast<void>(platform::DeleteFile(Cp932("C:\\新.zel")));
      const test::CliRun run =
          test::RunCliOn(drive, c.args,
                         japanese ? std::vector<std::string>{"LANG=ja_JP.UTF-8"}
                                  : std::vector<std::string>{"LANG=C"});
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err, japanese ? c.japanese : c.english);
    }
  }
}

// What the album commands print when they are done.
TEST_F(LanguageTest, AnAlbumCommandsReportIsInTheLanguageOfTheRun) {
  for (const bool japanese : {false, true}) {
    static_cast<void>(platform::DeleteFile(Cp932("C:\\新.zel")));
    const std::vector<std::string> language = {japanese ? "LANG=ja_JP.UTF-8" : "LANG=C"};
    const test::CliRun made =
        test::RunCliOn(drive, {"new", "C:\\新.zel", "C:\\旅行\\p.bmp"}, language);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, (japanese ? "アルバム C:\\新.zel (" : "Album C:\\新.zel (") + drive.Root() +
                            (japanese ? "/新.zel): 画像 1 枚\n" : "/新.zel): 1 picture\n"));
    const test::CliRun added =
        test::RunCliOn(drive, {"add", "C:\\新.zel", "C:\\旅行\\写真.bmp"}, language);
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, (japanese ? "アルバム C:\\新.zel (" : "Album C:\\新.zel (") +
                             drive.Root() +
                             (japanese ? "/新.zel): 1 枚を追加しました。画像は 2 枚です\n"
                                       : "/新.zel): 1 added, 2 pictures\n"));
  }
}

}  // namespace
}  // namespace zel
