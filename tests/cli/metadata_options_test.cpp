// --auto-orient, --keep-metadata and --caption-comment on camera JPEGs made by the tests: EXIF
// blocks of every orientation in both byte orders, an ICC profile in two chunks, a thumbnail.
// Then the orientation that `new`, `add` and a `resize` of pictures take as each item's code,
// and --ignore-orientation.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "album/zel_document.h"
#include "codec/exif.h"
#include "imagein/loader_dispatch.h"
#include "imageproc/transform.h"
#include "platform/host.h"
#include "platform/program_path.h"
#include "tests/cli/cli_runner.h"
#include "tests/codec/metadata_fixture.h"
#include "tests/codec/profile_fixture.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using jpeg::Marker;
using testing::ExifPayload;

// The upright picture: 3 x 2 flat blocks of 16 x 16 pixels, no two alike, so that every turn
// and mirror of it looks different.
constexpr int kBlock = 16;
// The upright picture is three blocks across and two down, so it is 48 x 32 pixels; being wider
// than tall, any quarter turn shows in the size alone.
constexpr int kWidth = 3 * kBlock;
constexpr int kHeight = 2 * kBlock;
struct Rgb {
  int r, g, b;
};
// Listed row by row: the first three are the top row from left to right, the last three the bottom
// row, matching the index UprightAt computes.
constexpr std::array<Rgb, 6> kBlocks = {
    {{230, 30, 30}, {30, 200, 30}, {30, 30, 230}, {230, 230, 40}, {220, 40, 220}, {128, 128, 128}}};

// Precondition: x in [0, 48) and y in [0, 32). For example, x = 40, y = 20 gives 20 / 16 * 3 + 40
// / 16 = 3 + 2 = 5, the grey block at the bottom right.
Rgb UprightAt(int x, int y) {
  return kBlocks[static_cast<std::size_t>(y / kBlock * 3 + x / kBlock)];
}

// The upright picture stored as a camera stores it under `orientation`, as a JPEG.
std::string StoredJpeg(int orientation) {
  // Orientations 5 to 8 exchange the axes in EXIF, so the stored picture for them is 32 wide and
  // 48 tall.
  const bool swaps = orientation >= 5;
  // Each stored pixel is mapped back to the upright pixel it shows, so decoding and then applying
  // the orientation gives the blocks of kBlocks. By the order of the designated initializers used
  // with EncodeJpeg elsewhere, {100, false} is quality 100, not progressive.
  return testing::EncodeJpeg(
      swaps ? kHeight : kWidth, swaps ? kWidth : kHeight, testing::JpegKind::Colour,
      [=](int x, int y, int c) {
        // Channel 0 takes red, 1 green and any other blue.
        const auto [ux, uy] = testing::UprightPixelOf(orientation, x, y, kWidth, kHeight);
        const Rgb rgb = UprightAt(ux, uy);
        return static_cast<std::uint8_t>(c == 0 ? rgb.r : c == 1 ? rgb.g : rgb.b);
      },
      {100, false});
}

// Wraps the fixture's EXIF payload in an APP1 marker, where JPEG carries EXIF.
Marker Exif(const testing::ExifOptions& options) {
  return {jpeg::kMarkerApp1, ExifPayload(options)};
}

// An sRGB profile, in two chunks as a camera may write a larger one: the colours stay as they are.
const std::vector<Marker>& IccProfile() {
  // A function-local static is built once, on first call; returning a reference lets callers take
  // begin() and end() of two calls, as at 483, since both name the same vector.
  static const std::vector<Marker> chunks = [] {
    const std::vector<std::uint8_t> profile = testing::SrgbProfile();
    // For an odd size, the extra byte goes to the second chunk; the chunks are numbered 1 of 2 and
    // 2 of 2, as ICC profiles split across APP2 markers are.
    const std::size_t half = profile.size() / 2;
    return std::vector<Marker>{
        {jpeg::kMarkerApp2,
         testing::IccChunk(1, 2, std::string(profile.begin(), profile.begin() + half))},
        {jpeg::kMarkerApp2,
         testing::IccChunk(2, 2, std::string(profile.begin() + half, profile.end()))}};
  }();
  return chunks;
}

// True when `picture` shows the upright picture turned by `code`, block by block.
::testing::AssertionResult ShowsUprightTurnedBy(const DibImage& picture, int code) {
  // The expected picture is built upright at 24 bits; the negative height, as in a Windows DIB,
  // asks for rows stored top-down.
  DibImage expected = MakeDib(kWidth, -kHeight, 24, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb rgb = UprightAt(x, y);
      std::uint8_t* p = expected.LineFromTop(y) + 3 * x;
      // A 24-bit DIB stores each pixel as blue, green, red.
      p[0] = static_cast<std::uint8_t>(rgb.b);
      p[1] = static_cast<std::uint8_t>(rgb.g);
      p[2] = static_cast<std::uint8_t>(rgb.r);
    }
  }
  // The expected picture is turned by the same code, so the comparison below is against the turned
  // picture; a return other than 1 means no turn was applied.
  if (ApplyTransformCode(expected, code) != 1) return ::testing::AssertionFailure() << "no turn";
  // The sizes are checked first: after a quarter turn the expected picture is 32 x 48, and a
  // picture left 48 x 32 fails here with its size.
  if (picture.Width() != expected.Width() || picture.AbsHeight() != expected.AbsHeight()) {
    return ::testing::AssertionFailure() << picture.Width() << " x " << picture.AbsHeight();
  }
  // The middle of every block, away from the codec's blur at the edges.
  for (std::uint32_t y = kBlock / 2; y < picture.AbsHeight(); y += kBlock) {
    for (int x = kBlock / 2; x < picture.Width(); x += kBlock) {
      for (int c = 0; c < 3; ++c) {
        const int got = picture.LineFromTop(y)[3 * x + c];
        const int want = expected.LineFromTop(y)[3 * x + c];
        // A tolerance of 12 per channel absorbs lossy coding while still telling any two blocks
        // apart.
        if (std::abs(got - want) > 12) {
          return ::testing::AssertionFailure()
                 << "at " << x << "," << y << " channel " << c << ": " << got << " not " << want;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Each test gets its own temporary drive C.
class MetadataOptionsTest : public ::testing::Test {
 protected:
  testkit::TempDrive drive{'C'};

  // An album in C:\A of (file name, bytes, caption in UTF-8, TransformCode) items.
  struct Item {
    std::string name;
    std::string bytes;
    std::string caption;
    int transform = 0;
  };
  // An ASSERT failing here returns only from MakeAlbum; the test goes on and fails later at
  // whatever reads the album or its output.
  void MakeAlbum(const std::vector<Item>& items) {
    ZelPictureDocument album;
    for (const Item& item : items) {
      ASSERT_TRUE(drive.WriteFile("A\\" + item.name, item.bytes));
      const std::uint32_t i = album.AddItem("C:\\A\\" + item.name);
      ASSERT_NE(i, ZelDocument::kNoItem);
      // The caption is stored in the album as CP932; --caption-comment is expected to write it
      // back as UTF-8.
      ASSERT_EQ(album.SetItemCaption(i, platform::Utf8ToCp932(item.caption).value()), 1);
      // Sets the item's TransformCode field directly in its record; 1 means it was set.
      ASSERT_EQ(album.Fields().transformCode->SetInt(*album.ItemRecord(i), item.transform), 1);
    }
    ASSERT_EQ(album.Save(std::string_view("C:\\A\\album.zel")), AlbumResult::kDone);
  }

  // Every job runs with --yes, answering the program's questions, so no run waits on input.
  test::CliRun Resize(std::vector<std::string> more) {
    std::vector<std::string> args = {"resize", "C:\\A\\album.zel", "--yes"};
    args.insert(args.end(), more.begin(), more.end());
    return test::RunCliOn(drive, std::move(args));
  }

  // The job's output file `number`, in C:\A or another folder of the drive.
  static std::string OutputName(int number, const char* extension,
                                const std::string& folder = "A") {
    // Pads to five digits: number 3 with ".bmp" in the default folder gives "A\OutGrp00003.bmp".
    const std::string digits = std::to_string(number);
    return folder + "\\OutGrp" + std::string(5 - digits.size(), '0') + digits + extension;
  }

  // A missing file reads as an empty string, which yields no markers and equals no reference file.
  std::string Output(int number) const {
    return drive.ReadFile(OutputName(number, ".jpg")).value_or("");
  }

  // EXPECT rather than ASSERT: a failed load returns an empty image, which then fails the size
  // check in ShowsUprightTurnedBy.
  DibImage OutputPicture(int number) const {
    DibImage image;
    EXPECT_EQ(LoadDibFile(drive.ProgramPath(OutputName(number, ".bmp")), nullptr, 0, image),
              LoadResult::kLoaded);
    return image;
  }
};

// Sixteen items cover orientations 1 to 8 in both byte orders with no album code, and four more
// add one; output n belongs to item n.
TEST_F(MetadataOptionsTest, AutoOrientTurnsEachOrientationUprightBeforeTheAlbumCode) {
  struct Case {
    int orientation;
    bool bigEndian;
    int albumCode;
  };
  std::vector<Case> cases;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const bool big : {false, true}) cases.push_back({orientation, big, 0});
  }
  // The album's code turns the upright picture.
  cases.push_back({6, false, kTransformClockwise});
  cases.push_back({3, true, kTransformMirror});
  cases.push_back({5, false, kTransformTransverse});
  cases.push_back({8, true, kTransformFlip});
  std::vector<Item> items;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    items.push_back({"p" + std::to_string(i) + ".jpg",
                     testing::WithMarkers(StoredJpeg(c.orientation),
                                          {Exif({c.bigEndian, c.orientation, true})}),
                     "", c.albumCode});
  }
  MakeAlbum(items);
  const test::CliRun run =
      Resize({"--auto-orient", "--format", "bmp", "--width", "100", "--height", "100"});
  // The outputs are expected at 48 x 32 or 32 x 48, so the 100 x 100 bounds do not enlarge them.
  ASSERT_EQ(run.status, 0) << run.err;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DibImage picture = OutputPicture(static_cast<int>(i));
    EXPECT_TRUE(ShowsUprightTurnedBy(picture, cases[i].albumCode))
        << "orientation " << cases[i].orientation << (cases[i].bigEndian ? " MM" : " II")
        << ", code " << cases[i].albumCode;
  }
}

// The pixels are stored upright while the EXIF block says 6; without --auto-orient only the album
// code is expected to turn them.
TEST_F(MetadataOptionsTest, WithoutAutoOrientTheStoredPixelsAreTurnedOnlyByTheAlbumCode) {
  MakeAlbum({{"p.jpg", testing::WithMarkers(StoredJpeg(1), {Exif({false, 6, true})}), "", 2}});
  const test::CliRun run = Resize({"--format", "bmp", "--width", "100", "--height", "100"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShowsUprightTurnedBy(OutputPicture(0), kTransformHalfTurn));
}

// Both markers of IccProfile are appended after the EXIF block, so the source carries every kind
// of metadata the cases check.
TEST_F(MetadataOptionsTest, KeepMetadataCopiesTheExifWithoutThumbnailAndTheIccProfile) {
  std::vector<Marker> markers = {Exif({true, 6, true})};
  markers.insert(markers.end(), IccProfile().begin(), IccProfile().end());
  ASSERT_TRUE(drive.WriteFile("in.jpg", testing::WithMarkers(StoredJpeg(1), markers)));
  // The Orientation written is the truth about the pixels written.
  const struct {
    std::vector<std::string> options;
    int orientation;  // 0: no EXIF block written
    bool icc;
  } cases[] = {
      {{"--keep-metadata"}, 6, true},
      {{"--keep-metadata", "--auto-orient"}, 1, true},
      {{"--keep-metadata", "--transform", "1"}, 1, true},
      {{"--keep-metadata", "--transform", "7"}, 1, true},
      {{}, 0, true},
      {{"--auto-orient"}, 0, true},
      {{"--strip", "--auto-orient"}, 0, false},
  };
  // Without --keep-metadata no APP1 is expected, yet the ICC profile is still written; only
  // --strip drops it.
  for (const auto& c : cases) {
    // Removed first so the command does not find an existing output.
    std::filesystem::remove(drive.HostPath("out.jpg"));  // written afresh, without a question
    std::vector<std::string> args = {"picture", "C:\\in.jpg", "C:\\out.jpg"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliRun run = test::RunCliOn(drive, args);
    const std::string what = ::testing::PrintToString(c.options);
    ASSERT_EQ(run.status, 0) << what << run.err;
    // No warning is expected for well-formed metadata.
    EXPECT_EQ(run.err, "") << what;
    const std::vector<Marker> written = testing::MarkersOf(drive.ReadFile("out.jpg").value_or(""));
    const std::vector<Marker> app1 = testing::Only(written, jpeg::kMarkerApp1);
    ASSERT_EQ(app1.size(), c.orientation != 0 ? 1u : 0u) << what;
    if (c.orientation != 0) {
      const auto block = exif::ParseExif(app1[0].payload);
      ASSERT_TRUE(block) << what;
      EXPECT_EQ(block->orientation, c.orientation) << what;
      // The thumbnail lives in IFD1; the written block must have none and end exactly where the
      // fixture's IFD1 would start.
      EXPECT_FALSE(block->hasIfd1) << what;
      EXPECT_EQ(app1[0].payload.size(), testing::exif_at::kIfd1) << what;
    }
    // ProfileOf joins the chunks again, so the two halves must come back as the whole profile; an
    // empty vector means no profile was written.
    EXPECT_EQ(testing::ProfileOf(written),
              c.icc ? testing::SrgbProfile() : std::vector<std::uint8_t>{})
        << what;
  }
}

// The EXIF IFD pointer is set far past the end of the payload, so the block cannot be parsed.
TEST_F(MetadataOptionsTest, DamagedExifIsIgnoredWithAWarningAndThePictureStillWritten) {
  std::vector<std::uint8_t> hostile = ExifPayload({false, 6, true});
  testing::Put32(hostile, testing::exif_at::kExifIfdPointer, 0xFFFFFFF0);
  std::vector<Marker> markers = {{jpeg::kMarkerApp1, hostile}};
  markers.insert(markers.end(), IccProfile().begin(), IccProfile().end());
  ASSERT_TRUE(drive.WriteFile("in.jpg", testing::WithMarkers(StoredJpeg(1), markers)));
  const test::CliRun run =
      test::RunCliOn(drive, {"picture", "C:\\in.jpg", "C:\\out.bmp", "--width", "100", "--height",
                             "100", "--auto-orient", "--keep-metadata"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("EXIF data is damaged"), std::string::npos) << run.err;
  DibImage picture;
  ASSERT_EQ(LoadDibFile("C:\\out.bmp", nullptr, 0, picture), LoadResult::kLoaded);
  // With the EXIF block unusable, --auto-orient leaves the stored upright pixels as they are,
  // though the block claimed 6.
  EXPECT_TRUE(ShowsUprightTurnedBy(picture, kTransformNone));

  const test::CliRun jpeg =
      test::RunCliOn(drive, {"picture", "C:\\in.jpg", "C:\\out.jpg", "--keep-metadata"});
  ASSERT_EQ(jpeg.status, 0) << jpeg.err;
  const std::vector<Marker> written = testing::MarkersOf(drive.ReadFile("out.jpg").value_or(""));
  // A damaged EXIF block is dropped from the output while the ICC profile is still kept.
  EXPECT_TRUE(testing::Only(written, jpeg::kMarkerApp1).empty());
  EXPECT_EQ(testing::ProfileOf(written), testing::SrgbProfile());
}

TEST_F(MetadataOptionsTest, CaptionCommentWritesTheCaptionInUtf8) {
  const std::string jpeg = StoredJpeg(1);
  // The second item has an empty caption, to show that no comment marker is written for it.
  MakeAlbum({{"a.jpg", jpeg, "夕焼けの海", 0}, {"b.jpg", jpeg, "", 0}});
  ASSERT_EQ(Resize({"--caption-comment"}).status, 0);
  const std::vector<Marker> first =
      testing::Only(testing::MarkersOf(Output(0)), jpeg::kMarkerComment);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(std::string(first[0].payload.begin(), first[0].payload.end()), "夕焼けの海");
  EXPECT_TRUE(testing::Only(testing::MarkersOf(Output(1)), jpeg::kMarkerComment).empty());
  // Rerun without the option, the output is rewritten and loses its comment.
  ASSERT_EQ(Resize({}).status, 0);
  EXPECT_TRUE(testing::Only(testing::MarkersOf(Output(0)), jpeg::kMarkerComment).empty());
}

// Pictures kept with the tests: colour.jpg has no metadata; camera.jpg is colour.jpg with an EXIF
// block (Orientation 6, a thumbnail) and an ICC profile in two chunks. colour-resized.jpg is what
// the job wrote for colour.jpg with its default settings before it knew these options, and what
// it wrote for camera.jpg then too: the metadata was not carried over.
std::string TestData(const char* name) { return test::Slurp(std::string(ZEL_TEST_DATA) + name); }

TEST_F(MetadataOptionsTest, TheDefaultOutputIsByteForByteAsBefore) {
  const std::string colour = TestData("/colour.jpg");
  const std::string camera = TestData("/camera.jpg");
  ASSERT_FALSE(colour.empty() || camera.empty());
  MakeAlbum({{"colour.jpg", colour, "", 0}, {"camera.jpg", camera, "", 0}});
  // The reference pictures were made with the desktop program's smoothing.
  ASSERT_EQ(Resize({"--smoothing", "80"}).status, 0);
  // Both items are compared with the same reference, since camera.jpg is colour.jpg with metadata
  // added.
  EXPECT_EQ(Output(0), TestData("/colour-resized.jpg"));
  EXPECT_EQ(Output(1), TestData("/colour-resized.jpg"));
  // Without metadata in the source, and without a caption, the options add nothing.
  ASSERT_EQ(
      Resize({"--smoothing", "80", "--auto-orient", "--keep-metadata", "--caption-comment"}).status,
      0);
  // Only item 0 is checked here: camera.jpg has metadata, which these options would carry over.
  EXPECT_EQ(Output(0), TestData("/colour-resized.jpg"));
}

// Each orientation, the code that shows the stored picture upright, and the code that turns the
// upright picture into the stored one.
struct OrientationCase {
  int orientation;
  int code;
  int stored;
};
// Indexed by orientation minus one, so kOrientations[4] is orientation 5 and kOrientations[5] is
// orientation 6.
constexpr std::array<OrientationCase, 8> kOrientations = {{
    {1, kTransformNone, kTransformNone},
    {2, kTransformMirror, kTransformMirror},
    {3, kTransformHalfTurn, kTransformHalfTurn},
    {4, kTransformFlip, kTransformFlip},
    {5, kTransformTranspose, kTransformTranspose},
    {6, kTransformClockwise, kTransformCounterClockwise},
    {7, kTransformTransverse, kTransformTransverse},
    {8, kTransformCounterClockwise, kTransformClockwise},
}};

// Even orientations get a big-endian block and odd ones a little-endian one, so the folder holds
// both byte orders.
std::string CameraJpeg(int orientation) {
  return testing::WithMarkers(StoredJpeg(orientation),
                              {Exif({orientation % 2 == 0, orientation, true})});
}

class TakenOrientationTest : public MetadataOptionsTest {
 protected:
  // o1.jpg .. o8.jpg in C:\P, each stored as a camera stores it under its orientation.
  void WriteCameraFolder(const char* folder = "P") {
    for (const OrientationCase& c : kOrientations) {
      ASSERT_TRUE(
          drive.WriteFile(std::string(folder) + "\\o" + std::to_string(c.orientation) + ".jpg",
                          CameraJpeg(c.orientation)));
    }
  }

  // The (file name, TransformCode) of each item of the album, in its order.
  std::vector<std::pair<std::string, int>> Codes(const char* album) const {
    // A load that fails is reported; the loop then sees whatever Count gives for the document as
    // it stands.
    ZelPictureDocument document;
    EXPECT_EQ(document.Load(std::string_view(album)), AlbumResult::kDone) << album;
    std::vector<std::pair<std::string, int>> codes;
    for (std::uint32_t i = 0; i < document.Count(); ++i) {
      // An item without a path gives an empty file name.
      codes.emplace_back(platform::FileNamePart(document.GetItemPath(i).value_or("")),
                         document.GetTransformCode(i));
    }
    return codes;
  }

  DibImage Picture(const std::string& relative) const {
    DibImage image;
    EXPECT_EQ(LoadDibFile(drive.ProgramPath(relative), nullptr, 0, image), LoadResult::kLoaded)
        << relative;
    return image;
  }
};

TEST_F(TakenOrientationTest, NewTakesEachPicturesOrientationAsItsCode) {
  WriteCameraFolder();
  // The expected list is in file-name order, o1.jpg to q.bmp, which `new` must follow for a
  // folder.
  std::vector<std::pair<std::string, int>> expected;
  for (const OrientationCase& c : kOrientations) {
    expected.emplace_back("o" + std::to_string(c.orientation) + ".jpg", c.code);
  }
  // Pictures whose orientation says nothing, or cannot be trusted, are taken as stored.
  std::vector<std::uint8_t> damaged = ExifPayload({false, 6, true});
  testing::Put32(damaged, testing::exif_at::kExifIfdPointer, 0xFFFFFFF0);
  const struct {
    const char* name;
    std::string bytes;
  } upright[] = {
      {"p-damaged.jpg", testing::WithMarkers(StoredJpeg(6), {{jpeg::kMarkerApp1, damaged}})},
      {"p-none.jpg", StoredJpeg(1)},
      {"p-out-of-range.jpg", testing::WithMarkers(StoredJpeg(1), {Exif({true, 9, false})})},
      {"p-unset.jpg", testing::WithMarkers(StoredJpeg(1), {Exif({false, 0, false})})},
  };
  for (const auto& picture : upright) {
    ASSERT_TRUE(drive.WriteFile(std::string("P\\") + picture.name, picture.bytes));
    expected.emplace_back(picture.name, kTransformNone);
  }
  // A BMP carries no orientation, even made of a camera JPEG.
  ASSERT_EQ(test::RunCliOn(drive, {"picture", "C:\\P\\o6.jpg", "C:\\P\\q.bmp"}).status, 0);
  expected.emplace_back("q.bmp", kTransformNone);

  const test::CliRun run = test::RunCliOn(drive, {"new", "C:\\taken.zel", "C:\\P"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Codes("C:\\taken.zel"), expected);
  // The damaged block is named, once; the album is made all the same.
  EXPECT_NE(run.err.find("p-damaged.jpg: its EXIF data is damaged"), std::string::npos) << run.err;
  // find equals rfind only when "warning" appears at most once.
  EXPECT_EQ(run.err.find("warning"), run.err.rfind("warning")) << run.err;

  // Files named on the command line keep that order: o8 before o6.
  const test::CliRun named =
      test::RunCliOn(drive, {"new", "C:\\named.zel", "C:\\P\\o8.jpg", "C:\\P\\o6.jpg"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(Codes("C:\\named.zel"),
            (std::vector<std::pair<std::string, int>>{{"o8.jpg", kTransformCounterClockwise},
                                                      {"o6.jpg", kTransformClockwise}}));

  const test::CliRun ignored =
      test::RunCliOn(drive, {"new", "C:\\stored.zel", "C:\\P", "--ignore-orientation"});
  ASSERT_EQ(ignored.status, 0) << ignored.err;
  EXPECT_EQ(ignored.err, "");
  // With --ignore-orientation, every item is expected at none, in the same order, with nothing on
  // stderr.
  for (auto& [name, code] : expected) code = kTransformNone;
  EXPECT_EQ(Codes("C:\\stored.zel"), expected);
}

// Worked order: new gives [o6]; the first add appends [o6, o3, o8]; --at 1 puts o5 first, giving
// [o5, o6, o3, o8].
TEST_F(TakenOrientationTest, AddTakesTheNewPicturesOrientationAndLeavesTheAlbumsCodes) {
  WriteCameraFolder();
  // The album's picture is kept as stored, by its user's choice: no later command undoes that.
  ASSERT_EQ(
      test::RunCliOn(drive, {"new", "C:\\a.zel", "C:\\P\\o6.jpg", "--ignore-orientation"}).status,
      0);
  const test::CliRun added =
      test::RunCliOn(drive, {"add", "C:\\a.zel", "C:\\P\\o3.jpg", "C:\\P\\o8.jpg"});
  ASSERT_EQ(added.status, 0) << added.err;
  const test::CliRun stored = test::RunCliOn(
      drive, {"add", "C:\\a.zel", "C:\\P\\o5.jpg", "--ignore-orientation", "--at", "1"});
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(Codes("C:\\a.zel"), (std::vector<std::pair<std::string, int>>{
                                    {"o5.jpg", kTransformNone},
                                    {"o6.jpg", kTransformNone},
                                    {"o3.jpg", kTransformHalfTurn},
                                    {"o8.jpg", kTransformCounterClockwise},
                                }));
  // Resizing the album turns its pictures by its codes alone.
  ASSERT_EQ(test::RunCliOn(drive, {"resize", "C:\\a.zel", "--out", "C:\\W", "--format", "bmp",
                                   "--width", "100", "--yes"})
                .status,
            0);
  // Items at none show their stored pixels: o5 is the upright picture turned by orientation 5's
  // stored code, o6 by orientation 6's.
  EXPECT_TRUE(ShowsUprightTurnedBy(Picture("W\\OutGrp00000.bmp"), kOrientations[4].stored));
  EXPECT_TRUE(ShowsUprightTurnedBy(Picture("W\\OutGrp00001.bmp"), kOrientations[5].stored));
  // o3 and o8 carry the codes that show them upright, and the EXIF block is not applied a second
  // time.
  EXPECT_TRUE(ShowsUprightTurnedBy(Picture("W\\OutGrp00002.bmp"), kTransformNone));
  EXPECT_TRUE(ShowsUprightTurnedBy(Picture("W\\OutGrp00003.bmp"), kTransformNone));
  // Resizing leaves the album's codes unchanged.
  EXPECT_EQ(Codes("C:\\a.zel")[1].second, kTransformNone);
}

// A folder is resized upright by default; --ignore-orientation keeps the stored pixels unless
// --auto-orient is also given.
TEST_F(TakenOrientationTest, AFolderIsResizedUprightOnceWhateverTheOptions) {
  WriteCameraFolder();
  const struct {
    std::vector<std::string> options;
    bool upright;
  } cases[] = {
      {{}, true},
      {{"--auto-orient"}, true},
      {{"--ignore-orientation"}, false},
      {{"--ignore-orientation", "--auto-orient"}, true},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const std::string out = "W" + std::to_string(k);
    std::vector<std::string> args = {"resize", "C:\\P",   "--out", "C:\\" + out, "--format",
                                     "bmp",    "--width", "100",   "--yes"};
    args.insert(args.end(), cases[k].options.begin(), cases[k].options.end());
    const std::string what = ::testing::PrintToString(cases[k].options);
    const test::CliRun run = test::RunCliOn(drive, args);
    ASSERT_EQ(run.status, 0) << what << run.err;
    // Output i belongs to o(i+1).jpg, the folder's name order.
    for (std::size_t i = 0; i < kOrientations.size(); ++i) {
      const int expected = cases[k].upright ? kTransformNone : kOrientations[i].stored;
      EXPECT_TRUE(
          ShowsUprightTurnedBy(Picture(OutputName(static_cast<int>(i), ".bmp", out)), expected))
          << what << " orientation " << kOrientations[i].orientation;
    }
  }
}

// The kept Orientation must match the written pixels: 1 once they are turned upright, 6 when the
// stored pixels are written as they are.
TEST_F(TakenOrientationTest, KeptExifOfAFolderResizeTellsHowThePixelsWereWritten) {
  ASSERT_TRUE(drive.WriteFile("P\\o6.jpg", CameraJpeg(6)));
  const struct {
    std::vector<std::string> options;
    int orientation;
  } cases[] = {
      {{}, 1},
      {{"--auto-orient"}, 1},
      {{"--ignore-orientation"}, 6},
  };
  for (const auto& c : cases) {
    // Every case writes to C:\K, so each run's OutGrp00000.jpg replaces the one before.
    std::vector<std::string> args = {"resize", "C:\\P",           "--out",
                                     "C:\\K",  "--keep-metadata", "--yes"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const std::string what = ::testing::PrintToString(c.options);
    const test::CliRun run = test::RunCliOn(drive, args);
    ASSERT_EQ(run.status, 0) << what << run.err;
    const std::vector<Marker> app1 = testing::Only(
        testing::MarkersOf(drive.ReadFile("K\\OutGrp00000.jpg").value_or("")), jpeg::kMarkerApp1);
    ASSERT_EQ(app1.size(), 1u) << what;
    const auto block = exif::ParseExif(app1[0].payload);
    ASSERT_TRUE(block) << what;
    EXPECT_EQ(block->orientation, c.orientation) << what;
  }
}

}  // namespace
}  // namespace zel
