// zelresize-cli on folders whose names end in 表 or ソ. In CP932 both characters end in 0x5C, the
// byte of '\': a folder named so must still be a folder, not a path that ends with a separator.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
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

// CP932 text of a UTF-8 literal, for the paths the tests build themselves.
std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8).value(); }

// The item paths of an album, in UTF-8.
std::vector<std::string> ItemPaths(const std::string& albumPath) {
  auto album = std::make_unique<ZelPictureDocument>();
  std::vector<std::string> paths;
  if (album->Load(albumPath) != AlbumResult::kDone) return paths;
  for (std::uint32_t i = 0; i < album->Count(); ++i) {
    paths.push_back(platform::Cp932ToUtf8(album->GetItemPath(i).value_or("")).value_or("?"));
  }
  return paths;
}

class JapaneseFoldersTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  // C:\A\表\trip.zel lists C:\A\表\p.bmp and C:\A\ソ\q.bmp; the second is stored relative to the
  // album's folder, as ..\ソ\q.bmp.
  void SetUp() override {
    ZelPictureDocument album;
    album.SetTitle("Trip");
    for (const char* path : {"C:\\A\\表\\p.bmp", "C:\\A\\ソ\\q.bmp"}) {
      ASSERT_EQ(platform::CreateDirectoryChain(Cp932(path)), 1);
      ASSERT_EQ(
          WritePictureFile(OutputFormat::kBmp, Cp932(path), nullptr, 0, MakeDib(64, 48, 24, 0)),
          WriteResult::kWritten);
      ASSERT_NE(album.AddItem(Cp932(path)), ZelDocument::kNoItem);
    }
    ASSERT_EQ(album.Save(Cp932("C:\\A\\表\\trip.zel")), AlbumResult::kDone);
  }

  test::CliRun Resize(std::vector<std::string> more) {
    std::vector<std::string> args = {"resize", "C:\\A\\表\\trip.zel", "--format", "bmp"};
    args.insert(args.end(), more.begin(), more.end());
    return test::RunCliOn(drive, std::move(args));
  }

  bool Exists(const char* relativeUtf8) const { return drive.Exists(Cp932(relativeUtf8)); }
};

TEST_F(JapaneseFoldersTest, InfoListsThePicturesOfBothFolders) {
  const test::CliRun run = test::RunCliOn(drive, {"info", "--json", "C:\\A\\表\\trip.zel"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["file"], "C:\\A\\表\\trip.zel");
  ASSERT_EQ(info["items"].size(), 2u);
  EXPECT_EQ(info["items"][0]["path"], "C:\\A\\表\\p.bmp");
  EXPECT_EQ(info["items"][1]["path"], "C:\\A\\ソ\\q.bmp");
}

TEST_F(JapaneseFoldersTest, ResizeWritesIntoTheAlbumsFolderByDefault) {
  const test::CliRun run = Resize({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Exists("A\\表\\OutGrp00000.bmp"));
  EXPECT_TRUE(Exists("A\\表\\OutGrp00001.bmp"));
  EXPECT_EQ(ItemPaths(Cp932("C:\\A\\表\\RS_trip.zel")),
            (std::vector<std::string>{"C:\\A\\表\\OutGrp00000.bmp", "C:\\A\\表\\OutGrp00001.bmp"}));
}

TEST_F(JapaneseFoldersTest, ResizeWritesIntoTheOutputFolderNotBesideIt) {
  struct Case {
    const char* out;     // as typed
    const char* folder;  // relative to C:\, where everything must land
  };
  const Case cases[] = {
      {"C:\\A\\ソ", "A\\ソ"},              // an existing folder
      {"C:\\A\\ソ\\新表", "A\\ソ\\新表"},  // a folder the job makes
      {"C:/A/表/", "A\\表"},               // typed with slashes and a separator at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const test::CliRun run = Resize({"--out", c.out, "--album-name", "small.zel", "--yes"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string folder = c.folder;
    EXPECT_TRUE(Exists((folder + "\\OutGrp00000.bmp").c_str()));
    EXPECT_TRUE(Exists((folder + "\\OutGrp00001.bmp").c_str()));
    EXPECT_FALSE(Exists((folder + "OutGrp00000.bmp").c_str()));  // glued to the folder's name
    EXPECT_EQ(ItemPaths(Cp932(("C:\\" + folder + "\\small.zel").c_str())),
              (std::vector<std::string>{"C:\\" + folder + "\\OutGrp00000.bmp",
                                        "C:\\" + folder + "\\OutGrp00001.bmp"}));
  }
}

}  // namespace
}  // namespace zel
