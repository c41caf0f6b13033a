// zelresize-cli resize --name: output files named after their sources, refused before anything is
// written when a pattern is bad or two pictures would share a name, and held to every check the
// numbered names meet.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imageout/picture_writer.h"
#include "platform/program_path.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// Fixture: the pictures and album below, on a temporary drive C:. Every run goes through Resize,
// so every output is a BMP.
class OutputNamesTest : public ::testing::Test {
 protected:
  // C:\A holds DSC_0001.BMP, photo.v2.bmp and b.bmp, C:\B holds B.bmp; the album C:\A\trip.zel
  // lists the first two, with a caption on the first.
  void SetUp() override {
    ASSERT_TRUE(drive_.MakeDir("A"));
    ASSERT_TRUE(drive_.MakeDir("B"));
    // C:\B\B.bmp differs from C:\A\b.bmp only in letter case, which the shared-name test relies
    // on.
    for (const char* path :
         {"C:\\A\\DSC_0001.BMP", "C:\\A\\photo.v2.bmp", "C:\\A\\b.bmp", "C:\\B\\B.bmp"}) {
      ASSERT_EQ(WritePictureFile(OutputFormat::kBmp, path, nullptr, 0, MakeDib(8, 6, 24, 0)),
                WriteResult::kWritten);
    }
    // The first caption holds '.', ':' and '/'; the {caption} case shows how these are turned into
    // a file name. The second caption is empty.
    MakeAlbum("C:\\A\\trip.zel",
              {{"C:\\A\\DSC_0001.BMP", "Mt. Fuji: dawn/dusk"}, {"C:\\A\\photo.v2.bmp", ""}});
  }

  // Static, so tests can build further albums. The ASSERTs return from this helper only, and a
  // caption is set for every item, including an empty one.
  static void MakeAlbum(const char* path,
                        const std::vector<std::pair<const char*, const char*>>& items) {
    ZelPictureDocument album;
    for (const auto& [picture, caption] : items) {
      const std::uint32_t item = album.AddItem(picture);
      ASSERT_NE(item, ZelDocument::kNoItem);
      ASSERT_TRUE(album.SetItemCaption(item, caption));
    }
    ASSERT_EQ(album.Save(std::string_view(path)), AlbumResult::kDone);
  }

  test::CliRun Resize(std::vector<std::string> args) {
    // The resize command goes first and --format bmp goes after the caller's options, so every
    // output name ends in .bmp.
    args.insert(args.begin(), "resize");
    for (const char* option : {"--format", "bmp"}) args.push_back(option);
    return test::RunCliOn(drive_, std::move(args));
  }

  // The file names the album lists, in its order.
  static std::vector<std::string> Listed(const char* albumPath) {
    auto album = std::make_unique<ZelPictureDocument>();
    // A failed load returns an empty list, which no expected case equals, so a missing album fails
    // the comparison instead of stopping the test.
    if (album->Load(albumPath) != AlbumResult::kDone) return {};
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < album->Count(); ++i) {
      // FileNamePart keeps only the last path component, so cases compare bare names whatever the
      // folder. An item without a path gives "".
      names.emplace_back(platform::FileNamePart(album->GetItemPath(i).value_or("")));
    }
    return names;
  }

  testkit::TempDrive drive_{'C'};
};

TEST_F(OutputNamesTest, PatternsNameEachPictureAndTheAlbumListsThem) {
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> names;
  } cases[] = {
      {{"--name", "{name}_web"}, {"DSC_0001_web.bmp", "photo.v2_web.bmp"}},
      {{"--name", "web{n:3}", "--start", "7"}, {"web007.bmp", "web008.bmp"}},
      {{"--name", "{n}-{caption}"}, {"0-Mt. Fuji_ dawn_dusk.bmp", "1-.bmp"}},
      // The default numbering, spelled as a pattern, and --base as the pattern it stands for.
      {{"--name", "OutGrp{n:5}"}, {"OutGrp00000.bmp", "OutGrp00001.bmp"}},
      {{}, {"OutGrp00000.bmp", "OutGrp00001.bmp"}},
      {{"--base", "x", "--start", "99998"}, {"x99998.bmp", "x99999.bmp"}},
  };
  // Worked cases: {n:3} with --start 7 pads to web007, web008. {n} starts at 0. "Mt. Fuji:
  // dawn/dusk" becomes "Mt. Fuji_ dawn_dusk", with ':' and '/' each replaced by '_'. An empty
  // caption leaves "1-". --base x with --start 99998 gives x99998 and x99999.
  for (const auto& c : cases) {
    // Clearing out/ lets each case start empty, so a file left by an earlier case cannot satisfy
    // the exists checks.
    std::filesystem::remove_all(drive_.HostPath("out"));
    std::vector<std::string> args = {"C:\\A\\trip.zel", "--out", "C:\\out"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliRun run = Resize(args);
    // ASSERT ends the loop at the first failing case, and c.names[0] tells which case it was.
    ASSERT_EQ(run.status, 0) << c.names[0] << ": " << run.err;
    // The new album is RS_ plus the source album's name, in the --out folder. Its items must name
    // the outputs in source order.
    EXPECT_EQ(Listed("C:\\out\\RS_trip.zel"), c.names) << c.names[0];
    for (const std::string& name : c.names) {
      EXPECT_TRUE(std::filesystem::exists(drive_.HostPath("out/" + name))) << name;
    }
  }
}

TEST_F(OutputNamesTest, BadPatternsAreUsageErrorsThatNameTheProblem) {
  const struct {
    const char* pattern;
    const char* problem;
  } cases[] = {
      {"", "empty"},
      {"{nam}", "{nam} is not a field"},
      {"{name", "not closed"},
      {"a}", "has no '{'"},
      {"{n:0}", "{n:0}: the width"},
      {"{n:x}", "{n:x}: the width"},
      {"sub/{name}", "without a folder"},
      {"sub\\{name}", "without a folder"},
      {"{name}..", "'..'"},
      {"a:b{n}", "':' cannot"},
      {"{caption}", "without a caption would have no name"},
      {"{caption}{caption}", "without a caption would have no name"},
  };
  // Each bad pattern must give status 2, the usage error, with a message naming --name and the
  // problem, and leave the drive snapshot unchanged. An out folder created too early would also
  // show in the snapshot.
  for (const auto& c : cases) {
    const auto before = test::Snapshot(drive_.Root());
    const test::CliRun run = Resize({"C:\\A\\trip.zel", "--out", "C:\\out", "--name", c.pattern});
    EXPECT_EQ(run.status, 2) << c.pattern;
    EXPECT_NE(run.err.find("--name"), std::string::npos) << c.pattern << ": " << run.err;
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << c.pattern << ": " << run.err;
    EXPECT_EQ(test::Snapshot(drive_.Root()), before) << c.pattern;
  }
  // --name and --base are each accepted alone, as the naming cases show, but together they are a
  // usage error.
  const test::CliRun both = Resize({"C:\\A\\trip.zel", "--name", "{name}", "--base", "x"});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--base excludes --name"), std::string::npos) << both.err;
}

TEST_F(OutputNamesTest, PicturesThatWouldShareANameAreRefusedBeforeAnythingIsWritten) {
  // Four pictures: b.bmp and B.bmp differ only in case, and the caption dawn is used twice.
  MakeAlbum("C:\\B\\same.zel", {{"C:\\A\\DSC_0001.BMP", "dawn"},
                                {"C:\\A\\b.bmp", "dusk"},
                                {"C:\\A\\photo.v2.bmp", "dawn"},
                                {"C:\\B\\B.bmp", "noon"}});
  const struct {
    const char* pattern;
    std::vector<std::string> named;  // in the refusal
  } cases[] = {
      // The same file name in two folders, in another letter case.
      {"{name}", {"b.bmp: picture 2 (C:\\A\\b.bmp), picture 4 (C:\\B\\B.bmp)"}},
      // A caption used twice.
      {"{caption}_x", {"dawn_x.bmp: picture 1 (C:\\A\\DSC_0001.BMP), picture 3"}},
  };
  for (const auto& c : cases) {
    const auto before = test::Snapshot(drive_.Root());
    const test::CliRun run =
        Resize({"C:\\B\\same.zel", "--out", "C:\\out", "--name", c.pattern, "--yes"});
    // Status 1, not 2: each pattern is valid, and the clash is found only from the album's
    // contents.
    EXPECT_EQ(run.status, 1) << c.pattern;
    for (const std::string& named : c.named) {
      EXPECT_NE(run.err.find(named), std::string::npos) << c.pattern << ": " << run.err;
    }
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    // The whole drive is compared, so even an out folder made before the clash was found would
    // fail the case.
    EXPECT_EQ(test::Snapshot(drive_.Root()), before) << c.pattern;
  }
}

TEST_F(OutputNamesTest, NamedOutputsMeetTheChecksOfNumberedOnes) {
  // The overwrite question names the file by its pattern's name, and No keeps it.
  ASSERT_TRUE(drive_.MakeDir("out"));
  // A file of the user's already has the first name the pattern gives.
  ASSERT_TRUE(drive_.WriteFile("out/DSC_0001_web.bmp", std::string("mine")));
  auto before = test::Snapshot(drive_.Root());
  // Neither --yes nor --no is passed. The test runs have no terminal, so the question is answered
  // no and the run fails.
  test::CliRun run = Resize({"C:\\A\\trip.zel", "--out", "C:\\out", "--name", "{name}_web"});
  EXPECT_EQ(run.status, 1);
  // "1 of 2": only one of the two outputs exists. The message names it by the name the pattern
  // made.
  EXPECT_NE(run.err.find("1 of 2 output files exists: C:\\out\\DSC_0001_web.bmp"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test::Snapshot(drive_.Root()), before);

  // A name that is a picture of the album is never written, even with --yes.
  run = Resize({"C:\\A\\trip.zel", "--name", "{name}", "--yes"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("C:\\A\\DSC_0001.bmp"), std::string::npos) << run.err;
  EXPECT_EQ(test::Snapshot(drive_.Root()), before);

  // Nor is one a folder holds.
  ASSERT_TRUE(drive_.MakeDir("out/photo.v2_web.bmp"));
  before = test::Snapshot(drive_.Root());
  run = Resize({"C:\\A\\trip.zel", "--out", "C:\\out", "--name", "{name}_web", "--yes"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("C:\\out\\photo.v2_web.bmp (a folder)"), std::string::npos) << run.err;
  EXPECT_EQ(test::Snapshot(drive_.Root()), before);
}

TEST_F(OutputNamesTest, ProgressNamesTheSourceAndInfoGivesHostPaths) {
  // far.zel lists a picture on Q:, a drive the run is not given. It is used only by the info
  // check.
  MakeAlbum("C:\\A\\far.zel", {{"C:\\A\\DSC_0001.BMP", ""}, {"Q:\\nowhere\\p.bmp", ""}});
  const test::CliRun run = Resize({"C:\\A\\trip.zel", "--out", "C:\\out", "--name", "{name}"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Progress lines show the 1-based index and the count, two spaces, the source's file name as
  // listed, two spaces and the step.
  EXPECT_NE(run.out.find("(1/2)  DSC_0001.BMP  Reading file\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(2/2)  photo.v2.bmp  Reading file\n"), std::string::npos) << run.out;

  const test::CliRun info = test::RunCliOn(drive_, {"info", "C:\\A\\far.zel", "--json"});
  ASSERT_EQ(info.status, 0) << info.err;
  const auto items = nlohmann::json::parse(info.out)["items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["path"], "C:\\A\\DSC_0001.BMP");
  // hostPath is the drive root joined to the rest of the path with forward slashes.
  EXPECT_EQ(items[0]["hostPath"], drive_.Root() + "/A/DSC_0001.BMP");
  // Q: is not mapped to any host folder, so the item has no host path and the JSON value is null.
  EXPECT_TRUE(items[1]["hostPath"].is_null()) << items[1];
}

}  // namespace
}  // namespace zel
