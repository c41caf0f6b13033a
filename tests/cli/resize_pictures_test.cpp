// zelresize-cli resize on a folder or a list of pictures instead of an album: an album made in
// memory, named after the (first) folder, and the new album written as for any album.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imagein/dib_image.h"
#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

std::string Cp932(const std::string& utf8) { return platform::Utf8ToCp932(utf8).value(); }

class ResizePicturesTest : public ::testing::Test {
 protected:
  // C:\夏休み holds a.bmp (40 wide) and b.bmp (20 wide); C:\他 holds z.bmp (60 wide).
  void SetUp() override {
    for (const auto& [path, width] :
         {std::pair{"C:\\夏休み\\b.bmp", 20}, {"C:\\夏休み\\a.bmp", 40}, {"C:\\他\\z.bmp", 60}}) {
      ASSERT_EQ(platform::CreateDirectoryChain(Cp932(path)), 1);
      ASSERT_EQ(
          WritePictureFile(OutputFormat::kBmp, Cp932(path), nullptr, 0, MakeDib(width, 10, 24, 0)),
          WriteResult::kWritten);
    }
  }
  test::CliRun Resize(std::vector<std::string> inputs) {
    inputs.insert(inputs.begin(), "resize");
    for (const char* option : {"--format", "bmp", "--width", "50", "--height", "50"}) {
      inputs.push_back(option);
    }
    return test::RunCliOn(drive_, inputs);
  }
  // The widths of the pictures an album lists, in its order, and its title.
  static std::pair<std::vector<std::int32_t>, std::string> Written(const std::string& album) {
    auto document = std::make_unique<ZelPictureDocument>();
    std::vector<std::int32_t> widths;
    if (document->Load(Cp932(album)) != AlbumResult::kDone) return {};
    for (std::uint32_t i = 0; i < document->Count(); ++i) {
      DibImage image;
      const LoadResult read = LoadDibFile(document->GetItemPath(i).value(), nullptr, 0, image);
      widths.push_back(IsLoaded(read) ? image.Width() : 0);
    }
    return {widths, platform::Cp932ToUtf8(document->GetTitle()).value()};
  }

  testkit::TempDrive drive_{'C'};
};

TEST_F(ResizePicturesTest, AFolderIsResizedAsAnAlbumNamedAfterIt) {
  const test::CliRun run = Resize({"C:\\夏休み"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Album: C:\\夏休み\\RS_夏休み.zel"), std::string::npos) << run.out;
  // In name order: a, then b.
  EXPECT_EQ(Written("C:\\夏休み\\RS_夏休み.zel"),
            (std::pair<std::vector<std::int32_t>, std::string>{{20, 10}, "Resize:夏休み"}));
}

TEST_F(ResizePicturesTest, PicturesAreResizedInTheOrderGiven) {
  const test::CliRun run =
      Resize({"C:\\他\\z.bmp", "C:\\夏休み\\b.bmp", "C:\\夏休み", "--out", "C:\\小"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Written("C:\\小\\RS_他.zel"),
            (std::pair<std::vector<std::int32_t>, std::string>{{30, 10, 20, 10}, "Resize:他"}));
}

TEST_F(ResizePicturesTest, PicturesThatCannotBeListedStopTheJobBeforeItWrites) {
  ASSERT_EQ(platform::CreateDirectoryChain(Cp932("C:\\空\\")), 1);
  ASSERT_TRUE(drive_.WriteFile(Cp932("夏休み\\メモ.txt"), std::string("not a picture")));
  const struct {
    std::vector<std::string> inputs;
    std::string error;
  } cases[] = {
      {{"C:\\夏休み\\a.bmp", "C:\\夏休み\\無.bmp"},
       "C:\\夏休み\\無.bmp: no such file or folder; nothing written"},
      {{"C:\\空"},
       "C:\\空: the folder holds no pictures that the readers or the plug-ins take; nothing "
       "written"},
      {{"C:\\夏休み\\a.bmp", "C:\\夏休み\\メモ.txt"},
       "C:\\夏休み\\メモ.txt: not a picture that the built-in readers or the plug-ins can read; "
       "nothing written"},
      // One argument that is neither a folder nor a picture is an album.
      {{"C:\\夏休み\\メモ.txt"},
       "C:\\夏休み\\メモ.txt: not a complete Zel album or GFI index file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputs.back());
    const test::CliRun run = Resize(c.inputs);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zelresize-cli: " + c.error + "\n");
    EXPECT_FALSE(drive_.Exists(Cp932("夏休み\\OutGrp00000.bmp")));
  }
}

}  // namespace
}  // namespace zel
