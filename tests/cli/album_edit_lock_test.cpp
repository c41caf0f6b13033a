// Commands that change one album at the same time, as separate processes: each change is kept
// whole, or the command says that another one held the album and changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "platform/file_lock.h"
#include "platform/host.h"
#include "tests/album/zel_bytes.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// status stays -1 if nothing was read from the process's status file.
struct Outcome {
  int status = -1;
  std::string err;
};

class AlbumEditLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names are plain ASCII, so no CP932 conversion is needed. The album holds three items,
    // all p.bmp, titled "start".
    ASSERT_TRUE(drive_.MakeDir("A"));
    ASSERT_EQ(
        WritePictureFile(OutputFormat::kBmp, "C:\\A\\p.bmp", nullptr, 0, MakeDib(4, 3, 24, 0)),
        WriteResult::kWritten);
    ASSERT_TRUE(drive_.WriteFile(
        "A\\album.zel", test::ZelFile(test::HeaderParams(0, "start", "C:\\A\\album.zel"),
                                      {test::ItemParams(0, "p.bmp"), test::ItemParams(0, "p.bmp"),
                                       test::ItemParams(0, "p.bmp")})));
    // runs_ lies beside the drive's root, not inside it, so the listing of folder A below sees
    // only the album and the picture.
    fs::create_directory(runs_);
  }
  void TearDown() override { fs::remove_all(runs_); }

  // Runs every command at once, each zelresize-cli in a process of its own, and waits for all.
  std::vector<Outcome> RunTogether(const std::vector<std::vector<std::string>>& commands) {
    // Each command runs in a background subshell that writes its exit code and standard error to
    // files numbered after its index. The script's "wait" then holds until all of them end.
    std::string script;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::string line =
          test::Quoted(ZEL_CLI_PATH) + " --drive " + test::Quoted("C=" + drive_.Root());
      for (const std::string& arg : commands[i]) line += " " + test::Quoted(arg);
      const std::string name = runs_ + "/" + std::to_string(i);
      script += "( " + line + " </dev/null >/dev/null 2>" + test::Quoted(name + ".err") +
                "; echo $? >" + test::Quoted(name + ".status") + " ) &\n";
    }
    script += "wait\n";
    const std::string file = runs_ + "/all.sh";
    std::ofstream(file) << script;
    // The language variables are cleared so that RefusedAsBusy matches English messages.
    EXPECT_EQ(
        std::system(
            ("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG sh " + test::Quoted(file)).c_str()),
        0);
    std::vector<Outcome> outcomes(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const std::string name = runs_ + "/" + std::to_string(i);
      // atoi reads "0\n" as 0. A missing status file gives an empty string, which reads as 0.
      outcomes[i].status = std::atoi(test::Slurp(name + ".status").c_str());
      outcomes[i].err = test::Slurp(name + ".err");
    }
    return outcomes;
  }

  nlohmann::json Info() {
    const test::CliRun run = test::RunCliOn(drive_, {"info", "--json", "C:\\A\\album.zel"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json();
  }

  static bool RefusedAsBusy(const Outcome& outcome) {
    // A refusal counts only if it is status 1, names the other command, and says nothing was
    // written.
    return outcome.status == 1 &&
           outcome.err.find("another command is changing this album") != std::string::npos &&
           outcome.err.find("nothing written") != std::string::npos;
  }

  testkit::TempDrive drive_{'C'};
  // Initialised after drive_ because members are built in declaration order, so Root() is already
  // valid.
  std::string runs_ = drive_.Root() + ".runs";
};

TEST_F(AlbumEditLockTest, ParallelAddsAndTitlesLoseNothing) {
  // 40 adds and 40 titles, 80 processes in all, contending for one album.
  constexpr int kEach = 40;
  std::vector<std::vector<std::string>> commands;
  for (int i = 0; i < kEach; ++i) {
    commands.push_back({"add", "C:\\A\\album.zel", "C:\\A\\p.bmp"});
    commands.push_back({"set", "C:\\A\\album.zel", "--title", "T" + std::to_string(i)});
  }
  const std::vector<Outcome> outcomes = RunTogether(commands);

  int added = 0;
  std::set<std::string> titlesSet;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& outcome = outcomes[i];
    // A command that waited too long says so and changes nothing; none fails in another way.
    ASSERT_TRUE(outcome.status == 0 || RefusedAsBusy(outcome))
        << "command " << i << " ended with " << outcome.status << ": " << outcome.err;
    if (outcome.status != 0) continue;
    if (commands[i][0] == "add") ++added;
    if (commands[i][0] == "set") titlesSet.insert(commands[i][3]);
  }
  const nlohmann::json album = Info();
  // Every successful add must show: 3 starting items plus one per success.
  EXPECT_EQ(album["items"].size(), 3u + added);
  // Each title is unique, "T<i>". The final title must belong to a set that succeeded, so at least
  // one set has to get through, since "start" is in no title list.
  EXPECT_EQ(titlesSet.count(album["title"].get<std::string>()), 1u) << album["title"];
  // No lock or temporary file is left beside the album.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(drive_.HostPath("A"))) {
    names.insert(entry.path().filename().string());
  }
  // Exactly these two names, so no leftover lock or temporary file.
  EXPECT_EQ(names, (std::set<std::string>{"album.zel", "p.bmp"}));
}

// New albums made at once under one free name: each waits for the name, and a plain `new` that
// finds the album made meanwhile refuses to write over it, so at most one plain `new` succeeds;
// the album left is whole and one of the successful commands'.
TEST_F(AlbumEditLockTest, NewAlbumsUnderOneFreeNameAreMadeOneAtATime) {
  // 6 rounds of 8 commands each, with the name freed before every round.
  constexpr int kRounds = 6;
  constexpr int kEach = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(drive_.HostPath("A/fresh.zel"));
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < kEach; ++i) {
      commands.push_back(
          {"new", "C:\\A\\fresh.zel", "C:\\A\\p.bmp", "--title", "N" + std::to_string(i)});
      commands.push_back({"new", "C:\\A\\fresh.zel", "C:\\A\\p.bmp", "--title",
                          "R" + std::to_string(i), "--replace"});
    }
    const std::vector<Outcome> outcomes = RunTogether(commands);
    int plainMade = 0;
    std::set<std::string> titlesWritten;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const Outcome& outcome = outcomes[i];
      const bool exists =
          outcome.status == 1 && outcome.err.find("the file exists already") != std::string::npos;
      // A plain `new` has 5 words and one with --replace has 6. Only a plain one may fail because
      // the file already exists.
      ASSERT_TRUE(outcome.status == 0 || RefusedAsBusy(outcome) ||
                  (exists && commands[i].size() == 5))
          << "command " << i << " ended with " << outcome.status << ": " << outcome.err;
      if (outcome.status != 0) continue;
      // Index 4 holds the title, which identifies which command's album might be the one left.
      titlesWritten.insert(commands[i][4]);
      if (commands[i].size() == 5) ++plainMade;
    }
    EXPECT_LE(plainMade, 1);
    const test::CliRun info = test::RunCliOn(drive_, {"info", "--json", "C:\\A\\fresh.zel"});
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json album = nlohmann::json::parse(info.out);
    // Every command gives the album one item, p.bmp.
    EXPECT_EQ(album["items"].size(), 1u);
    EXPECT_EQ(titlesWritten.count(album["title"].get<std::string>()), 1u) << album["title"];
  }
}

TEST_F(AlbumEditLockTest, AnAlbumHeldTooLongIsLeftAsItWas) {
  // other.zel is the source for the convert case, whose target is the locked album.
  ASSERT_TRUE(drive_.WriteFile("A\\other.zel",
                               test::ZelFile(test::HeaderParams(0, "other", "C:\\A\\other.zel"),
                                             {test::ItemParams(0, "p.bmp")})));
  const auto before = drive_.ReadFile("A\\album.zel");
  std::vector<Outcome> outcomes;
  {
    // The program is blocked by taking the album's lock from this process. The braces end `held`'s
    // lifetime before the retry below.
    const platform::FileLock held = platform::FileLock::Take("C:\\A\\album.zel", 0);
    ASSERT_EQ(held.state(), platform::FileLock::State::kHeld);
    // All six commands that write the album, including new --replace and convert, must give up
    // while the lock is held.
    outcomes = RunTogether({{"add", "C:\\A\\album.zel", "C:\\A\\p.bmp"},
                            {"remove", "C:\\A\\album.zel", "1"},
                            {"move", "C:\\A\\album.zel", "1", "3"},
                            {"set", "C:\\A\\album.zel", "--title", "lost"},
                            {"new", "C:\\A\\album.zel", "C:\\A\\p.bmp", "--replace"},
                            {"convert", "C:\\A\\other.zel", "C:\\A\\album.zel", "--replace"}});
  }
  for (const Outcome& outcome : outcomes) EXPECT_TRUE(RefusedAsBusy(outcome)) << outcome.err;
  // Not a single byte of the album may change while it is held.
  EXPECT_EQ(drive_.ReadFile("A\\album.zel"), before);

  // Once the holder has gone, the same change goes through at once.
  EXPECT_EQ(RunTogether({{"set", "C:\\A\\album.zel", "--title", "kept"}})[0].status, 0);
  EXPECT_EQ(Info()["title"], "kept");
}

}  // namespace
}  // namespace zel
