// The loaders' choice of reader by extension, with a test-only plug-in that accepts every file
// (fake "any_file", pixels marked 31) or one that reads BMP files (fake "bmp_reader", marked 21).
#include "imagein/loader_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imagein/plugin_host.h"
#include "imageproc/display_bitmap.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using plugintest::FakeProbe;
using plugintest::PlaceFake;

// Checks which reader LoadDibFile, LoadDibPreview, ReadPictureInfo and LoadPreviewBitmap choose
// for a file. A JPEG extension goes to the built-in JPEG reader without asking the plug-ins, and
// the first bytes overrule a name they contradict. A name that says nothing goes to the plug-ins
// first, then to its first bytes, and a reader that recognised the file keeps its failure reason.
// Each test places at most one fake plug-in with LoadOnly and counts its entry-point calls through
// FakeProbe. Outcome keeps the result and width, so the width shows which reader answered: the
// JPEG's own width, or 2 (job), 1 (preview) and 7 (info) from the fake. kPreviewLimit is the size
// bound passed to every preview.
constexpr int kPreviewLimit = 260;

class LoaderDispatchTest : public ::testing::Test {
 protected:
  // There is no SetUp, so a test that never calls LoadOnly runs with an empty plug-in table.
  void TearDown() override { UnloadPlugins(); }

  // Loads the fake plug-in `name` as the only plug-in and returns a probe into it.
  FakeProbe LoadOnly(const char* name) {
    const std::string path = PlaceFake(drive, "plugins", name);
    // EXPECT rather than ASSERT, because the function must still return a probe. One placed fake
    // makes the folder load report 1.
    EXPECT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
    return FakeProbe(path);
  }

  std::string Write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    drive.WriteFile(name, bytes);
    return drive.ProgramPath(name);
  }

  testkit::TempDrive drive{'C'};
};

// Which reader a load went to: the JPEG reader gives 24-bit top-down pictures of the file's
// size; the fake plug-in 2 x 2 (job) or 1 x 1 (preview) pictures whose blue is its mark.
struct Outcome {
  LoadResult result;
  int width;
};

// Width is 0 whenever the result is not a load, so a width check also catches failures.
Outcome Job(const std::string& path, ProgressCallback progress = nullptr) {
  DibImage image;
  const LoadResult result = LoadDibFile(path, progress, 0, image);
  return {result, IsLoaded(result) ? image.Width() : 0};
}

Outcome Preview(const std::string& path, ProgressCallback progress = nullptr) {
  DibImage image;
  const LoadResult result = LoadDibPreview(path, progress, 0, image, kPreviewLimit);
  return {result, IsLoaded(result) ? image.Width() : 0};
}

// nullopt when ReadPictureInfo returns 0, which keeps "no info" apart from a width of 0.
std::optional<int> InfoWidth(const std::string& path) {
  PictureInfoRecord record;
  if (!ReadPictureInfo(path, record)) return std::nullopt;
  return record.width;
}

TEST_F(LoaderDispatchTest, UpperCaseJpgIsReadByTheJpegReaderEverywhere) {
  FakeProbe plugin = LoadOnly("any_file");
  const std::string path = Write("photo.JPG", plugintest::MakeJpeg(40, 30));
  EXPECT_EQ(Job(path).width, 40);
  EXPECT_EQ(Preview(path).width, 40);
  EXPECT_EQ(InfoWidth(path), 40);
  // The extension alone decides. The plug-in that accepts everything is never consulted.
  EXPECT_EQ(plugin.Calls("IsSupported"), 0);
}

TEST_F(LoaderDispatchTest, EveryNameOfAJpegIsReadByTheJpegReaderInEveryPath) {
  FakeProbe plugin = LoadOnly("any_file");
  for (const char* name : {"a.jpeg", "b.JPEG", "c.jpe", "d.jfif", "e.JFIF"}) {
    SCOPED_TRACE(name);
    const std::string path = Write(name, plugintest::MakeJpeg(40, 30));
    EXPECT_EQ(Job(path).width, 40);
    EXPECT_EQ(Preview(path).width, 40);
    EXPECT_EQ(InfoWidth(path), 40);
    EXPECT_EQ(LoadPreviewBitmap(path, nullptr, 0, 300).Width(), 40);
  }
  EXPECT_EQ(plugin.Calls("IsSupported"), 0);
}

TEST_F(LoaderDispatchTest, TheFirstBytesOverruleANameTheyPlainlyContradict) {
  const std::string bmpAsJpeg = Write("photo.jpg", plugintest::MakeBmp(3, 2, 10, 20, 30));
  const std::string jpegAsBmp = Write("photo.bmp", plugintest::MakeJpeg(40, 30));
  for (const std::string& path : {bmpAsJpeg, jpegAsBmp}) {
    SCOPED_TRACE(path);
    // A BMP under .jpg gives its own 3, and a JPEG under .bmp gives 40, in every path.
    const int width = path == bmpAsJpeg ? 3 : 40;
    EXPECT_EQ(Job(path).width, width);
    EXPECT_EQ(Preview(path).width, width);
    EXPECT_EQ(InfoWidth(path), width);
    EXPECT_EQ(LoadPreviewBitmap(path, nullptr, 0, 300).Width(), width);
  }
  // A file whose bytes show nothing keeps its name's reader, and so the reason it gives.
  const std::string text = Write("notes.jpg", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'});
  // With a .jpg name and no recognisable bytes, the JPEG reader's refusal is the answer. No
  // plug-in is loaded here.
  EXPECT_EQ(Job(text).result, LoadResult::kNotThisFormat);
  EXPECT_EQ(Preview(text).result, LoadResult::kNotThisFormat);
  EXPECT_EQ(InfoWidth(text), std::nullopt);
}

TEST_F(LoaderDispatchTest, AFileTheNameSaysNothingAboutGoesToThePluginsThenToItsFirstBytes) {
  // The only dot in this name is in the folder part. No plug-ins are loaded yet, so both pictures
  // are found by their bytes alone.
  const std::string jpeg = Write("my.pics\\photo", plugintest::MakeJpeg(40, 30));
  const std::string bmp = Write("picture.dat", plugintest::MakeBmp(3, 2, 10, 20, 30));
  const std::string text = Write("notes.xyz", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'});
  for (const auto& [path, width] : {std::pair{jpeg, 40}, std::pair{bmp, 3}}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Job(path).width, width);
    EXPECT_EQ(Preview(path).width, width);
    EXPECT_EQ(InfoWidth(path), width);
  }
  EXPECT_EQ(Job(text).result, LoadResult::kNotThisFormat);
  EXPECT_EQ(Preview(text).result, LoadResult::kNotThisFormat);
  EXPECT_EQ(InfoWidth(text), std::nullopt);

  // A plug-in that accepts them comes first.
  FakeProbe plugin = LoadOnly("any_file");
  for (const std::string& path : {jpeg, bmp, text}) {
    EXPECT_EQ(Job(path).width, 2);
    EXPECT_EQ(Preview(path).width, 1);
    EXPECT_EQ(InfoWidth(path), 7);
  }
}

TEST_F(LoaderDispatchTest, MissingFilesAndPathsWithoutAnExtension) {
  LoadOnly("any_file");
  // Job reports kNoSize and Preview kCannotOpen for the same missing file, while the info path
  // simply fails.
  const std::string missing = drive.ProgramPath("gone.jpg");
  EXPECT_EQ(Job(missing).result, LoadResult::kNoSize);
  EXPECT_EQ(Preview(missing).result, LoadResult::kCannotOpen);
  EXPECT_EQ(InfoWidth(missing), std::nullopt);

  // A name without any extension is refused in every path, even though its bytes are a JPEG and a
  // plug-in accepts everything.
  const std::string bare = Write("photo", plugintest::MakeJpeg(8, 8));
  EXPECT_EQ(Job(bare).result, LoadResult::kNoExtension);
  EXPECT_EQ(Preview(bare).result, LoadResult::kNoExtension);
  EXPECT_EQ(InfoWidth(bare), std::nullopt);
}

// Asks to stop at the first progress call.
int StopAtOnce(int, int, std::intptr_t) { return 1; }

TEST_F(LoaderDispatchTest, ACancelledJpegDecodeAsksNoFurtherReader) {
  FakeProbe plugin = LoadOnly("any_file");
  const std::string path = Write("photo.jpg", plugintest::MakeJpeg(40, 40));
  // A cancelled JPEG decode is final: neither path falls through to the plug-ins.
  EXPECT_EQ(Job(path, StopAtOnce).result, LoadResult::kCancelled);
  EXPECT_EQ(Preview(path, StopAtOnce).result, LoadResult::kCancelled);
  EXPECT_EQ(plugin.Calls("IsSupported"), 0);
}

TEST_F(LoaderDispatchTest, ADamagedJpegIsOfferedToThePluginsExceptForThePreviewBitmap) {
  FakeProbe plugin = LoadOnly("any_file");
  // These bytes are not a JPEG under a .jpg name. The job, preview and info paths fall through to
  // the plug-in.
  const std::string path = Write("broken.jpg", {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
  EXPECT_EQ(Job(path).width, 2);
  EXPECT_EQ(Preview(path).width, 1);
  EXPECT_EQ(InfoWidth(path), 7);
  const int pluginCalls = plugin.Calls("IsSupported");

  // The preview bitmap path returns a null bitmap instead, without asking the plug-in again.
  EXPECT_TRUE(LoadPreviewBitmap(path, nullptr, 0, 300).IsNull());
  EXPECT_EQ(plugin.Calls("IsSupported"), pluginCalls);
  // A file no built-in reader takes up still goes to the plug-ins.
  const DisplayBitmap other = LoadPreviewBitmap(Write("picture.xyz", {'x'}), nullptr, 0, 300);
  EXPECT_EQ(other.Width(), 1);
}

TEST_F(LoaderDispatchTest, ABmpThatAPluginAcceptsIsDecodedByThePlugin) {
  // A 3 x 2 BMP whose pixel at (2, 1) is blue 10, green 20, red 30.
  const std::string path = Write("picture.BMP", plugintest::MakeBmp(3, 2, 10, 20, 30));
  // The built-in reader without plug-ins.
  {
    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(plugintest::PixelAt(image, 2, 1), (plugintest::Bgr{10, 20, 30}));
    EXPECT_EQ(InfoWidth(path), 3);
  }
  FakeProbe plugin = LoadOnly("bmp_reader");
  DibImage image;
  ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
  // Blue 21 marks the bmp_reader fake. Its green and red differ between the job picture (2, 3) and
  // the preview (4, 5), so each check also shows which entry point ran.
  EXPECT_EQ(plugintest::PixelAt(image, 0, 0), (plugintest::Bgr{21, 2, 3}));
  ASSERT_EQ(LoadDibPreview(path, nullptr, 0, image, kPreviewLimit), LoadResult::kLoaded);
  EXPECT_EQ(plugintest::PixelAt(image, 0, 0), (plugintest::Bgr{21, 4, 5}));
  EXPECT_EQ(InfoWidth(path), 7);
  EXPECT_EQ(plugin.Calls("GetPicture"), 1);
  EXPECT_EQ(plugin.Calls("GetPreview"), 1);
  EXPECT_EQ(plugin.Calls("GetPictureInfo"), 3);  // the info, and before each decode
}

// A built-in reader that took the file up knows why it failed; the plug-ins that then decline the
// file do not turn that into "not a picture anyone can read".
TEST_F(LoaderDispatchTest, TheReasonOfAReaderThatRecognisedTheFileIsKept) {
  LoadOnly("good_a");  // declines everything but its own files
  std::vector<std::uint8_t> hugeJpeg = plugintest::MakeJpeg(40, 30);
  // The search finds the first FF C0 marker in the file. Five bytes on, past the marker, the
  // 2-byte length and the 1-byte precision, come the big-endian height and width.
  const std::uint8_t baseline[] = {0xFF, 0xC0};
  const auto sof =
      std::search(hugeJpeg.begin(), hugeJpeg.end(), std::begin(baseline), std::end(baseline));
  ASSERT_NE(sof, hugeJpeg.end());
  const std::uint8_t size[] = {0x4E, 0x20, 0x4E, 0x20};  // 20000 x 20000
  std::copy(std::begin(size), std::end(size), sof + 5);
  std::vector<std::uint8_t> cutBmp = plugintest::MakeBmp(3, 2, 10, 20, 30);
  // One byte short, so the BMP reader recognises the file but finds its pixel data incomplete.
  cutBmp.resize(cutBmp.size() - 1);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    LoadResult result;
  } cases[] = {
      {"huge.jpg", hugeJpeg, LoadResult::kTooLarge},
      {"cut.bmp", cutBmp, LoadResult::kCutShort},
      {"other.png", {'x'}, LoadResult::kNotThisFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(Job(path).result, c.result);
    EXPECT_EQ(Preview(path).result, c.result);
  }
}

// The first info comes from the plug-in and carries text. The second comes from the JPEG reader,
// which must clear that text and overwrite the size.
TEST_F(LoaderDispatchTest, ReadPictureInfoReleasesAnEarlierText) {
  LoadOnly("any_file");
  const std::string path = Write("picture.xyz", {'x'});
  PictureInfoRecord record;
  ASSERT_EQ(ReadPictureInfo(path, record), 1);
  ASSERT_FALSE(record.text.empty());
  const std::string jpeg = Write("photo.jpg", plugintest::MakeJpeg(16, 8));
  ASSERT_EQ(ReadPictureInfo(jpeg, record), 1);
  EXPECT_TRUE(record.text.empty());
  EXPECT_EQ(record.width, 16);
  EXPECT_EQ(record.height, 8);
}

}  // namespace
}  // namespace zel
