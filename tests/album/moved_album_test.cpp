// An album found elsewhere than the path it recorded finds its pictures under its present folder:
// as copied from a Windows machine whose drive C: is mapped to nothing here.
#include <gtest/gtest.h>

#include <string>

#include "album/picture_lookup.h"
#include "album/title_reader.h"
#include "album/zel_document.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"
#include "tests/album/zel_bytes.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using test::Bytes;

// The album C:\a\x.zel of a Windows machine: C:\a\p1.jpg (32 wide), C:\a\sub\p2.jpg (48 wide,
// the cover) and C:\b\p3.jpg, outside the album's folder; every path stored whole.
Bytes WindowsAlbum() {
  return test::ZelFile(
      test::HeaderParams(1, "Trip", "C:\\a\\x.zel"),
      {test::ItemParams(1, "C:\\a\\p1.jpg"), test::ItemParams(1, "C:\\a\\sub\\p2.jpg", 0, "second"),
       test::ItemParams(1, "C:\\b\\p3.jpg")});
}

class MovedAlbumTest : public ::testing::Test {
 protected:
  // The album and its pictures copied to D:\copy; p3.jpg lies where no rule should find it.
  void SetUp() override {
    platform::UnmapDrive('C');
    ASSERT_TRUE(drive_.WriteFile("copy\\x.zel", album_));
    WritePicture("copy\\p1.jpg", 32);
    WritePicture("copy\\sub\\p2.jpg", 48);
    WritePicture("copy\\b\\p3.jpg", 16);
    WritePicture("b\\p3.jpg", 16);
  }
  void WritePicture(const std::string& relative, std::int32_t width) {
    ASSERT_TRUE(drive_.MakeDir(std::string(platform::DirectoryPart(relative))));
    ASSERT_EQ(WritePictureFile(OutputFormat::kJpeg, drive_.ProgramPath(relative), nullptr, 0,
                               MakeDib(width, 24, 24, 0)),
              WriteResult::kWritten);
  }

  testkit::TempDrive drive_{'D'};
  const Bytes album_ = WindowsAlbum();
};

TEST_F(MovedAlbumTest, PicturesUnderTheRecordedFolderAreFoundUnderThePresentOne) {
  ZelPictureDocument album;
  album.SetThumbnailEdge(64);
  ASSERT_EQ(album.Load("D:\\copy\\x.zel"), AlbumResult::kDone);
  ASSERT_EQ(album.Count(), 3u);
  EXPECT_EQ(LocateItemPicture(album, 0), "D:\\copy\\p1.jpg");
  EXPECT_EQ(LocateItemPicture(album, 1), "D:\\copy\\sub\\p2.jpg");
  // Outside the recorded folder nothing is guessed: the picture is missing as it was.
  EXPECT_EQ(LocateItemPicture(album, 2), "C:\\b\\p3.jpg");
  // The album still names its pictures as stored.
  EXPECT_EQ(album.GetItemPath(0), "C:\\a\\p1.jpg");

  const std::int32_t widths[] = {32, 48, 0};
  for (std::uint32_t i = 0; i < album.Count(); ++i) {
    ASSERT_EQ(album.BuildPictureInfo(i), 1);
    EXPECT_EQ(album.Fields().width->GetInt(*album.ItemRecord(i)), widths[i]) << "item " << i;
  }

  // Saved where it was found, the album is byte for byte what it was, so that it still finds
  // its pictures, here and on the machine it came from.
  ASSERT_EQ(album.Save(), AlbumResult::kDone);
  EXPECT_EQ(drive_.ReadFile("copy\\x.zel"), std::string(album_.begin(), album_.end()));
}

TEST_F(MovedAlbumTest, TheCoverPreviewIsFoundLikeTheThumbnails) {
  std::string cover;
  ASSERT_EQ(ReadZelTitle("D:\\copy\\x.zel", &cover, nullptr, 0), AlbumResult::kDone);
  EXPECT_EQ(cover, "D:\\copy\\sub\\p2.jpg");

  // An album that is itself an item shows the cover found for it.
  ZelPictureDocument outer;
  ASSERT_NE(outer.AddItem("D:\\copy\\x.zel"), ZelDocument::kNoItem);
  ASSERT_EQ(outer.BuildPictureInfo(0), 1);
  EXPECT_EQ(outer.GetItemCaption(0), "Trip");
  ASSERT_EQ(outer.HasThumbnail(0), 1);
  EXPECT_FALSE(outer.Fields().thumbnail->HoldsMarker(*outer.ItemRecord(0)));
}

TEST_F(MovedAlbumTest, AnAlbumSavedElsewhereRecordsItsNewPath) {
  ZelPictureDocument album;
  ASSERT_EQ(album.Load("D:\\copy\\x.zel"), AlbumResult::kDone);
  ASSERT_EQ(album.Save("D:\\copy\\y.zel"), AlbumResult::kDone);
  ZelPictureDocument copy;
  ASSERT_EQ(copy.Load("D:\\copy\\y.zel"), AlbumResult::kDone);
  EXPECT_EQ(copy.GetSavedAsPath(), "D:\\copy\\y.zel");
  EXPECT_EQ(copy.GetItemPath(0), "C:\\a\\p1.jpg");
}

TEST_F(MovedAlbumTest, OnlyAPictureThatIsThereIsTakenFromThePresentFolder) {
  ASSERT_TRUE(drive_.MakeDir("copy\\folder.jpg"));
  const struct {
    const char* stored;
    const char* recordedAlbum;
    const char* presentAlbum;
    const char* found;
  } cases[] = {
      // Where the stored path holds something, that is the picture.
      {"D:\\b\\p3.jpg", "D:\\x.zel", "D:\\copy\\x.zel", "D:\\b\\p3.jpg"},
      // Folders compare as on Windows, without regard to letter case.
      {"c:\\A\\SUB\\p2.jpg", "C:\\a\\x.zel", "D:\\copy\\x.zel", "D:\\copy\\SUB\\p2.jpg"},
      // A remainder that names nothing, or a folder, is no picture.
      {"C:\\a\\missing.jpg", "C:\\a\\x.zel", "D:\\copy\\x.zel", "C:\\a\\missing.jpg"},
      {"C:\\a\\folder.jpg", "C:\\a\\x.zel", "D:\\copy\\x.zel", "C:\\a\\folder.jpg"},
      // A folder that only begins like the recorded one is another folder.
      {"C:\\ab\\p1.jpg", "C:\\a\\x.zel", "D:\\copy\\x.zel", "C:\\ab\\p1.jpg"},
      // An album that has not moved has nowhere else to look.
      {"D:\\copy\\gone.jpg", "D:\\copy\\x.zel", "d:\\COPY\\x.zel", "D:\\copy\\gone.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocatePicture(c.stored, c.recordedAlbum, c.presentAlbum), c.found) << c.stored;
  }
}

}  // namespace
}  // namespace zel
