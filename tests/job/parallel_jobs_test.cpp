// A job that makes several pictures at once writes exactly what a job of one picture at a time
// writes: the same files under the same numbers, the same album, the same summary; also when
// pictures fail between good ones, when runs of failures let the pictures in turn outpace the
// threads that make them, when the job is stopped in the middle and when no thread can be started
// for the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job/batch_job.h"
#include "tests/job/batch_job_fixture.h"
#include "tests/testkit/no_new_threads.h"

namespace zel {
namespace {

enum class Kind { kPicture, kMissing, kNotAPicture, kFolder, kCutShort };

struct Item {
  Kind kind;
  int width = 40;
  int height = 30;
  int transform = 0;
};

struct JobsCase {
  std::string name;
  std::vector<Item> items;
  int stopAt = 0;             // the stop button is pressed as picture stopAt (from 1) comes up
  bool nameIsFolder = false;  // the second output name is taken by a folder once the job runs
  int rounds = 1;             // runs of each count of jobs: orders that break come by chance
};

void PrintTo(const JobsCase& c, std::ostream* out) { *out << c.name; }

const Item kBig{Kind::kPicture, 1100, 1000};  // resampled on several threads when alone

// An album in letters: G a good picture, M a missing one, U a file that is no picture, F a folder
// (those three fail at once), D a picture cut short (written, and named damaged).
std::vector<Item> Album(std::string_view letters) {
  std::vector<Item> items;
  for (const char letter : letters) {
    switch (letter) {
      case 'G':
        items.push_back({Kind::kPicture, 24, 18});
        break;
      case 'M':
        items.push_back({Kind::kMissing});
        break;
      case 'U':
        items.push_back({Kind::kNotAPicture});
        break;
      case 'F':
        items.push_back({Kind::kFolder});
        break;
      case 'D':
        items.push_back({Kind::kCutShort, 64, 48});
        break;
      default:
        ADD_FAILURE() << letter;
    }
  }
  return items;
}

// Fast failures beyond the most pictures 8 jobs make ahead, good and damaged pictures, in every
// order of the three runs; and the albums that first showed pictures lost after failures.
std::vector<JobsCase> FailureOrders() {
  constexpr int kRounds = 5;
  std::vector<JobsCase> cases = {
      {"four missing then four good", Album("MMMMGGGG"), 0, false, kRounds},
      {"sixteen missing then four good", Album("MMMMMMMMMMMMMMMMGGGG"), 0, false, kRounds},
      {"failures between single good ones", Album("MGUGFDMUFGMUFMDGUM"), 0, false, kRounds},
  };
  const std::string failures = "MUFMUFMUFMUFMUFMUF";
  std::string runs[] = {"D", "F", "G"};  // sorted, so that every order follows
  do {
    std::string letters;
    for (const std::string& run : runs) {
      letters += run == "F" ? failures : run == "G" ? "GGG" : "DD";
    }
    cases.push_back({"runs " + runs[0] + runs[1] + runs[2], Album(letters), 0, false, kRounds});
  } while (std::next_permutation(std::begin(runs), std::end(runs)));
  return cases;
}

const JobsCase kCases[] = {
    {"mixed sizes some turned",
     {kBig,
      {Kind::kPicture, 40, 30, 1},
      {Kind::kPicture, 64, 48},
      {Kind::kPicture, 33, 77, 2},
      {Kind::kPicture, 20, 10, 3},
      {Kind::kPicture, 300, 200, 5}}},
    {"unreadable pictures between good ones",
     {{Kind::kMissing},
      {Kind::kPicture, 300, 200},
      {Kind::kNotAPicture},
      {Kind::kCutShort, 64, 48},
      {Kind::kPicture, 40, 30, 1},
      {Kind::kMissing},
      {Kind::kPicture}}},
    {"stopped in the middle",
     {kBig,
      {Kind::kPicture},
      {Kind::kMissing},
      {Kind::kPicture, 64, 48},
      {Kind::kPicture},
      {Kind::kPicture},
      {Kind::kPicture}},
     /*stopAt=*/5},
    {"an output name taken by a folder during the job",
     {{Kind::kPicture}, {Kind::kPicture, 64, 48}, {Kind::kPicture}},
     0,
     /*nameIsFolder=*/true},
};

class ParallelJobsTest : public BatchJobTest, public ::testing::WithParamInterface<JobsCase> {
 protected:
  void AddItems() {
    int n = 0;
    for (const Item& item : GetParam().items) {
      const std::string name = "p" + std::to_string(n++);
      switch (item.kind) {
        case Kind::kPicture:
          AddPicture(name + ".bmp", item.width, item.height, item.transform);
          break;
        case Kind::kMissing:
          AddPicture(name + ".bmp", 0);
          break;
        case Kind::kNotAPicture:
          ASSERT_TRUE(drive.WriteFile("src\\" + name + ".bmp", "not a picture"));
          AddPicture(name + ".bmp", 0);
          break;
        case Kind::kFolder:
          ASSERT_TRUE(drive.MakeDir("src\\" + name + ".bmp"));
          AddPicture(name + ".bmp", 0);
          break;
        case Kind::kCutShort: {
          const std::string path = "C:\\src\\" + name + ".jpg";
          WriteBmp(path + ".bmp", item.width, item.height);
          DibImage image;
          ASSERT_TRUE(IsLoaded(LoadDibFile(path + ".bmp", nullptr, 0, image)));
          ASSERT_EQ(WritePictureFile(OutputFormat::kJpeg, path, nullptr, 0, image),
                    WriteResult::kWritten);
          std::filesystem::resize_file(drive.HostPath("src\\" + name + ".jpg"), 700);
          AddPicture(name + ".jpg", 0);
          break;
        }
      }
    }
    album.SetCoverIndex(static_cast<std::int32_t>(album.Count() - 1));
  }

  struct Result {
    std::map<std::string, std::string> files;  // of the output folder
    JobSummary summary;
    std::vector<std::string> statusLines;
  };

  Result RunWith(std::uint32_t jobs) {
    std::filesystem::remove_all(drive.HostPath("out"));
    FakeUi shown;
    const std::string stopAt =
        Counter(GetParam().stopAt, static_cast<int>(GetParam().items.size()));
    shown.onEvent = [&](const std::string& status, int) {
      if (GetParam().stopAt > 0 && status.starts_with(stopAt)) state.cancelRequested = true;
      // After the checks before the job, which refuse a folder there.
      if (GetParam().nameIsFolder && !drive.Exists("out\\OutGrp00001.jpg")) {
        EXPECT_TRUE(drive.MakeDir("out\\OutGrp00001.jpg"));
      }
    };
    settings.jobs = jobs;
    Result result;
    EXPECT_EQ(RunBatchJob(settings, album, shown, state.cancelRequested, &result.summary), 1);
    result.files = FilesIn(drive, "out");
    result.statusLines = shown.statusLines;
    return result;
  }
};

std::string Failures(const JobSummary& summary) {
  std::string text;
  for (const FailedPicture& f : summary.failures) {
    text += std::to_string(f.item) + " " + f.path + " " +
            std::to_string(static_cast<int>(f.reason)) + " " +
            std::to_string(static_cast<int>(f.loadResult)) + " " +
            std::to_string(static_cast<int>(f.write.result)) + " " +
            std::to_string(f.write.systemError) + "\n";
  }
  for (const DamagedPicture& d : summary.damaged)
    text += "damaged " + std::to_string(d.item) + "\n";
  return text;
}

TEST_P(ParallelJobsTest, WritesExactlyWhatOneJobWrites) {
  settings.resizeMethod = 2;
  AddItems();
  const Result one = RunWith(1);
  ASSERT_EQ(one.summary.stopped, GetParam().stopAt > 0);

  // Numbered from the first without gaps, the album last; nothing else, no temporary file.
  std::vector<std::string> expected;
  for (std::uint32_t k = 0; k < one.summary.saved; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "OutGrp%05u.jpg", k);
    expected.push_back(name);
  }
  if (one.summary.saved > 0) expected.push_back("Resize.zel");
  if (GetParam().nameIsFolder) expected.push_back("OutGrp00001.jpg");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : one.files) names.push_back(name);
  EXPECT_EQ(names, expected);

  struct Run {
    std::uint32_t jobs;
    bool threadsFail;  // not one thread can be started: the job makes its pictures itself
  };
  std::vector<Run> runs = {{3, true}};
  for (int round = 0; round < GetParam().rounds; ++round) {
    for (std::uint32_t jobs = 2; jobs <= 8; ++jobs) runs.push_back({jobs, false});
  }
  for (const Run& run : runs) {
    SCOPED_TRACE("jobs " + std::to_string(run.jobs) + (run.threadsFail ? ", no threads" : ""));
    std::optional<testkit::NoNewThreads> noThreads;
    if (run.threadsFail) {
      ASSERT_TRUE(noThreads.emplace().Holds());
    }
    const Result many = RunWith(run.jobs);
    noThreads.reset();
    EXPECT_TRUE(many.files == one.files);  // byte for byte, not printed
    EXPECT_EQ(many.summary.saved, one.summary.saved);
    EXPECT_EQ(many.summary.stopped, one.summary.stopped);
    EXPECT_EQ(many.summary.albumWritten, one.summary.albumWritten);
    EXPECT_EQ(Failures(many.summary), Failures(one.summary));
    // The status line shows every step of every picture in order, as one job shows them.
    EXPECT_EQ(many.statusLines, one.statusLines);
  }
  if (one.summary.saved == 0) return;
  const auto written = WrittenAlbum();
  ASSERT_EQ(written->Count(), one.summary.saved);
  EXPECT_EQ(written->GetItemPath(one.summary.saved - 1).value_or(""),
            "C:\\out\\" + expected[one.summary.saved - 1]);
}

std::string TestName(const ::testing::TestParamInfo<JobsCase>& info) {
  std::string name;
  for (const char c : info.param.name) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Albums, ParallelJobsTest, ::testing::ValuesIn(kCases), TestName);
INSTANTIATE_TEST_SUITE_P(FastFailures, ParallelJobsTest, ::testing::ValuesIn(FailureOrders()),
                         TestName);

}  // namespace
}  // namespace zel
