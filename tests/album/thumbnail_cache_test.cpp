// The thumbnail cache: building per item, fitting into the box, drawing turned and centred.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imageout/bmp_writer.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// Thumbnail box edge in pixels, set on the document by the fixture; every expected size below is
// fitted into a 130 by 130 box.
constexpr std::int32_t kEdge = 130;
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
// Canvas fill colour, unlike red and blue, so pixels that nothing drew on can be counted
// afterwards.
constexpr Rgb kBackground{1, 2, 3};

// A canvas in memory: pixels that can be looked at, and the places bitmaps were put.
class MemoryCanvas : public Canvas {
 public:
  // One PutBitmap call: where the bitmap went and its size. The defaulted == lets whole vectors of
  // puts be compared in one expectation.
  struct Put {
    std::int32_t x, y, width, height;
    bool operator==(const Put&) const = default;
  };

  MemoryCanvas(std::int32_t width, std::int32_t height)
      : width_(width), height_(height), pixels_(width * height, kBackground) {}

  void FillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                Rgb colour) override {
    for (std::int32_t j = y; j < y + height; ++j) {
      for (std::int32_t i = x; i < x + width; ++i) Set(i, j, colour);
    }
  }
  // Records the put, then copies pixels; each bitmap line holds 3 bytes per pixel in blue, green,
  // red order, which is why red comes from byte 3i+2.
  void PutBitmap(std::int32_t x, std::int32_t y, const DisplayBitmap& bitmap) override {
    puts.push_back({x, y, bitmap.Width(), bitmap.Height()});
    for (std::int32_t j = 0; j < bitmap.Height(); ++j) {
      const std::uint8_t* line = bitmap.Line(j);
      for (std::int32_t i = 0; i < bitmap.Width(); ++i) {
        Set(x + i, y + j, Rgb{line[3 * i + 2], line[3 * i + 1], line[3 * i]});
      }
    }
  }

  Rgb At(std::int32_t x, std::int32_t y) const { return pixels_[y * width_ + x]; }
  // How many pixels have the colour.
  int Count(Rgb colour) const {
    return static_cast<int>(std::count(pixels_.begin(), pixels_.end(), colour));
  }

  std::vector<Put> puts;

 private:
  // Drops pixels outside the canvas silently, so a misplaced draw shows up as wrong colours or
  // counts rather than as a crash.
  void Set(std::int32_t x, std::int32_t y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = colour;
  }
  std::int32_t width_, height_;
  std::vector<Rgb> pixels_;
};

class ThumbnailCacheTest : public ::testing::Test {
 protected:
  ThumbnailCacheTest() { doc.SetThumbnailEdge(kEdge); }

  // Writes a BMP picture whose left half is red and right half blue; its program path.
  std::string WritePicture(std::string_view name, std::int32_t width, std::int32_t height) {
    // 24 bits per pixel, written through LineFromTop so row 0 is the top of the picture whatever
    // row order the DIB stores.
    DibImage picture = MakeDib(width, height, 24, 0);
    for (std::uint32_t y = 0; y < picture.AbsHeight(); ++y) {
      std::uint8_t* line = picture.LineFromTop(y);
      for (std::int32_t x = 0; x < width; ++x) {
        // For odd widths the middle column goes blue, since x < width/2 decides the half.
        const Rgb c = x < width / 2 ? kRed : kBlue;
        line[3 * x] = c.blue;
        line[3 * x + 1] = c.green;
        line[3 * x + 2] = c.red;
      }
    }
    const std::string path = drive.ProgramPath(name);
    EXPECT_TRUE(drive.MakeDir("pics"));
    EXPECT_EQ(WriteBmpFile(path, nullptr, 0, picture), WriteResult::kWritten);
    return path;
  }

  // Sets the transform code before BuildPictureInfo, so the first draw already uses it; a build
  // that does not return 1 fails the test.
  std::uint32_t AddBuiltItem(const std::string& path, std::int32_t transformCode = 0) {
    const std::uint32_t index = doc.AddItem(path);
    EXPECT_NE(index, ZelDocument::kNoItem);
    EXPECT_EQ(doc.Fields().transformCode->SetInt(*doc.ItemRecord(index), transformCode), 1);
    EXPECT_EQ(doc.BuildPictureInfo(index), 1);
    return index;
  }

  std::int32_t Field(const IntParamField* field, std::uint32_t index) {
    return field->GetInt(*doc.ItemRecord(index));
  }

  testkit::TempDrive drive{'C'};
  ZelPictureDocument doc;
  MemoryCanvas canvas{200, 200};
};

// Nonzero draw origin, so placements that ignore the given position are caught; the 130 box at
// (10,20) lies inside the 200 by 200 canvas.
constexpr std::int32_t kX = 10;
constexpr std::int32_t kY = 20;

TEST_F(ThumbnailCacheTest, PicturesAreFittedIntoTheBoxAndCentred) {
  struct Case {
    std::int32_t width, height, transformCode;
    MemoryCanvas::Put drawn;
  };
  // Fitting keeps the ratio and truncates: 400x300 scales by 130/400, so 300 becomes 97.5, drawn
  // as 97, and the centring offset is (130-97)/2 = 16. Codes 1 and 3 swap width and height; 2, 5
  // and 7 keep them.
  const Case cases[] = {
      {400, 300, 0, {kX, kY + 16, 130, 97}},
      {100, 50, 0, {kX + 15, kY + 40, 100, 50}},  // never enlarged
      {300, 400, 0, {kX + 16, kY, 97, 130}},
      {300, 400, 1, {kX, kY + 16, 130, 97}},
      {300, 400, 3, {kX, kY + 16, 130, 97}},
      {300, 400, 2, {kX + 16, kY, 97, 130}},
      {300, 400, 5, {kX + 16, kY, 97, 130}},
      {300, 400, 7, {kX + 16, kY, 97, 130}},
      {500, 500, 0, {kX, kY, 130, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " code " << c.transformCode);
    const std::string path =
        WritePicture("pics\\p" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp",
                     c.width, c.height);
    const std::uint32_t index = AddBuiltItem(path, c.transformCode);
    // Cleared per case so the expectation sees only this case's put; the canvas pixels themselves
    // are not reset.
    canvas.puts.clear();
    doc.DrawThumbnail(canvas, index, kX, kY);
    EXPECT_EQ(canvas.puts, std::vector<MemoryCanvas::Put>{c.drawn});
  }
}

TEST_F(ThumbnailCacheTest, TheCopyIsTurnedAndTheCacheIsNot) {
  // Turned clockwise, the red left half of a 300 x 400 picture becomes its upper half.
  const std::uint32_t index = AddBuiltItem(WritePicture("pics\\tall.bmp", 300, 400), 1);
  doc.DrawThumbnail(canvas, index, kX, kY);
  // After the turn the drawn copy is 130 wide and 97 tall at y+16: row 5 lies in the red upper
  // half, row 90 in the blue lower half.
  EXPECT_EQ(canvas.At(kX + 5, kY + 16 + 5), kRed);
  EXPECT_EQ(canvas.At(kX + 5, kY + 16 + 90), kBlue);

  // A changed code needs no rebuild: the next paint turns the untouched thumbnail its own way.
  EXPECT_EQ(doc.ResetTransformCode(index), 1);
  doc.DrawThumbnail(canvas, index, kX, kY);
  // Back at code 0, the same cached thumbnail draws 97 by 130 at x+16, red on the left and blue on
  // the right.
  EXPECT_EQ(canvas.puts.back(), (MemoryCanvas::Put{kX + 16, kY, 97, 130}));
  EXPECT_EQ(canvas.At(kX + 16 + 5, kY + 100), kRed);
  EXPECT_EQ(canvas.At(kX + 16 + 90, kY + 5), kBlue);
}

TEST_F(ThumbnailCacheTest, APictureFileFillsTheAttributeFields) {
  const std::string path = WritePicture("pics\\wide.bmp", 400, 300);
  const std::uint32_t index = AddBuiltItem(path);
  const auto& f = doc.Fields();
  // Height, width and bit count match the written BMP; the file is small, so its size fits the low
  // word and the high word is 0.
  EXPECT_EQ(Field(f.infoFlags, index), 7);
  EXPECT_EQ(Field(f.height, index), 300);
  EXPECT_EQ(Field(f.width, index), 400);
  EXPECT_EQ(Field(f.bitCount, index), 24);
  const auto entry = platform::GetEntryInfo(path);
  ASSERT_TRUE(entry);
  EXPECT_EQ(Field(f.fileSizeHigh, index), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(Field(f.fileSizeLow, index)), entry->size);
  // Each half is cast to uint32 first; casting the signed low half straight to uint64 would
  // sign-extend it into the high bits.
  const std::uint64_t written =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(Field(f.writeTimeHigh, index))) << 32 |
      static_cast<std::uint32_t>(Field(f.writeTimeLow, index));
  EXPECT_EQ(written, entry->times.lastWrite);
}

TEST_F(ThumbnailCacheTest, AMissingPictureGetsThePlaceholderOnce) {
  const std::uint32_t index = doc.AddItem(drive.ProgramPath("pics\\gone.jpg"));
  EXPECT_EQ(doc.HasThumbnail(index), 0);
  // Before a build the item has no thumbnail, so the whole canvas keeps the background colour.
  doc.DrawThumbnail(canvas, index, kX, kY);  // nothing built yet: nothing drawn
  EXPECT_EQ(canvas.Count(kBackground), 200 * 200);

  ASSERT_EQ(doc.BuildPictureInfo(index), 1);
  EXPECT_EQ(doc.HasThumbnail(index), 1);  // so the next paint does not try again
  EXPECT_EQ(Field(doc.Fields().infoFlags, index), 0);
  // The placeholder is a FillRect, not a bitmap: no puts are recorded, and exactly kEdge*kEdge
  // pixels from (kX,kY) to the opposite corner take its colour.
  doc.DrawThumbnail(canvas, index, kX, kY);
  EXPECT_TRUE(canvas.puts.empty());
  EXPECT_EQ(canvas.Count(ZelPictureDocument::kPlaceholderColour), kEdge * kEdge);
  EXPECT_EQ(canvas.At(kX, kY), ZelPictureDocument::kPlaceholderColour);
  EXPECT_EQ(canvas.At(kX + kEdge - 1, kY + kEdge - 1), ZelPictureDocument::kPlaceholderColour);
}

TEST_F(ThumbnailCacheTest, AnAlbumItemShowsItsCoverAndTakesItsTitle) {
  ZelPictureDocument inner;
  ASSERT_NE(inner.AddItem(WritePicture("pics\\first.bmp", 50, 50)), ZelDocument::kNoItem);
  ASSERT_NE(inner.AddItem(WritePicture("pics\\cover.bmp", 400, 300)), ZelDocument::kNoItem);
  inner.SetCoverIndex(1);
  inner.SetTitle("\x95\x5c\x8e\xc6");  // 表紙 in code page 932
  ASSERT_TRUE(drive.MakeDir("albums"));
  ASSERT_EQ(inner.Save(drive.ProgramPath("albums\\Inner.ZEL")), AlbumResult::kDone);

  // The item is the saved album; its cover, item 1 at 400x300, fits as 130x97 at y+16, like the
  // first fitting case.
  const std::uint32_t index = AddBuiltItem(drive.ProgramPath("albums\\Inner.ZEL"));
  EXPECT_EQ(doc.GetItemCaption(index), "\x95\x5c\x8e\xc6");
  EXPECT_EQ(Field(doc.Fields().infoFlags, index), 0);  // no attributes for an album
  doc.DrawThumbnail(canvas, index, kX, kY);
  EXPECT_EQ(canvas.puts, (std::vector<MemoryCanvas::Put>{{kX, kY + 16, 130, 97}}));

  // An album whose cover cannot be found shows the placeholder, with its title all the same.
  ASSERT_TRUE(inner.SetItemPath(1, drive.ProgramPath("pics\\moved.bmp")));
  ASSERT_EQ(inner.Save(), AlbumResult::kDone);
  ASSERT_EQ(doc.BuildPictureInfo(index), 1);
  doc.DrawThumbnail(canvas, index, kX, kY);
  // Still only the earlier put: the placeholder drawn after the rebuild went through FillRect.
  EXPECT_EQ(canvas.puts.size(), 1u);
  EXPECT_EQ(canvas.At(kX, kY), ZelPictureDocument::kPlaceholderColour);
  EXPECT_EQ(doc.GetItemCaption(index), "\x95\x5c\x8e\xc6");
}

TEST_F(ThumbnailCacheTest, AnInvalidIndexChangesAndDrawsNothing) {
  // The document has no items, so index 0 is past the end: the build returns 0 and drawing leaves
  // every pixel as it was.
  EXPECT_EQ(doc.BuildPictureInfo(0), 0);
  EXPECT_EQ(doc.HasThumbnail(0), 0);
  doc.DrawThumbnail(canvas, 0, kX, kY);
  EXPECT_EQ(canvas.Count(kBackground), 200 * 200);
}

}  // namespace
}  // namespace zel
