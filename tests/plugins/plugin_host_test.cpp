// The plug-in host with test-only plug-ins (fake_plugin.cpp): which libraries are loaded, in
// which slots, and how the job, preview and info paths ask them.
#include "imagein/plugin_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/plugins/plugin_test_support.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using plugintest::FakeProbe;
using plugintest::PlaceFake;

// Loads fake plug-ins from temporary drives and checks the host's plug-in table and its three ways
// of asking plug-ins. DecodeWithPlugins calls GetPicture on the calling thread.
// DecodePreviewWithPlugins calls GetPreview on a worker thread and falls back to GetPicture, and
// PluginPictureInfo takes the first plug-in that accepts the file. FakeProbe reads back how often
// each export ran, on which thread and with what handle. TearDown unloads the table so no test
// sees another's plug-ins, and tests that make a second drive 'D' unload inside their loop for the
// same reason. FakePicture writes a file beginning "FAKE", which the good fakes accept; "JUNK"
// files are declined.
class PluginHostTest : public ::testing::Test {
 protected:
  void TearDown() override { UnloadPlugins(); }

  // A picture file the default fakes accept ("FAKE" signature).
  std::string FakePicture(std::string_view name = "picture.fak") {
    drive.WriteFile(name, std::string("FAKE picture"));
    return drive.ProgramPath(name);
  }

  testkit::TempDrive drive{'C'};
};

TEST_F(PluginHostTest, OnlyPluginsReporting00INAreLoadedIntoTheFirstSlots) {
  const std::string a = PlaceFake(drive, "plugins", "good_a");
  const std::string b = PlaceFake(drive, "plugins", "good_b");
  PlaceFake(drive, "plugins", "old_version");

  EXPECT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  // All three libraries take a slot, but only the two that load count. They fill slots 0 and 1 in
  // either order, so paths are compared as a set, and the third slot's path is empty.
  EXPECT_EQ(PluginSlotCount(), 3u);
  EXPECT_EQ(PluginCount(), 2u);
  EXPECT_EQ((std::set<std::string>{PluginPath(0), PluginPath(1)}), (std::set<std::string>{a, b}));
  EXPECT_EQ(PluginPath(2), "");
}

TEST_F(PluginHostTest, APluginWithoutGetPreviewIsNotLoaded) {
  const std::string path = PlaceFake(drive, "plugins", "no_preview");
  PluginEntry entry;
  // A failed load leaves the entry closed, with its function pointers null.
  EXPECT_EQ(LoadPlugin(entry, path), 0);
  EXPECT_FALSE(entry.module.IsOpen());
  EXPECT_EQ(entry.getPicture, nullptr);

  // A trailing separator on the folder is accepted. The result is 0 because nothing in it loaded.
  EXPECT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins\\")), 0);
  EXPECT_EQ(PluginCount(), 0u);
}

TEST_F(PluginHostTest, LoadPluginAcceptsAFullPlugin) {
  PluginEntry entry;
  ASSERT_EQ(LoadPlugin(entry, PlaceFake(drive, "plugins", "good_a")), 1);
  EXPECT_TRUE(entry.module.IsOpen());
  EXPECT_NE(entry.getPreview, nullptr);
  // Loading a missing file into an entry that was open closes it, so a reused entry never keeps
  // its previous library after a failure.
  EXPECT_EQ(LoadPlugin(entry, drive.ProgramPath("plugins\\missing.spi")), 0);
  EXPECT_FALSE(entry.module.IsOpen());
}

TEST_F(PluginHostTest, FoldersWithoutPluginsGiveAnEmptyTable) {
  drive.MakeDir("empty");
  drive.WriteFile("other\\readme.txt", std::string("not a plug-in"));
  // An empty folder, one with only other files, and one that does not exist all give 0 loaded and
  // an empty table.
  for (const char* folder : {"empty", "other", "missing"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath(folder)), 0);
    EXPECT_EQ(PluginCount(), 0u);
  }
}

TEST_F(PluginHostTest, TheCommonFilesFolderWinsOverTheProgramFolder) {
  // The program folder (where the test program lives) holds our own built plug-ins.
  const std::string common = PlaceFake(drive, "common\\ruduzir\\plugin", "good_a");
  // The environment variable points the host at a Common Files folder under the drive. One plug-in
  // found there makes LoadStartupPlugins return 1, with it in slot 0.
  ASSERT_EQ(setenv("ZELRESIZE_COMMON_FILES", drive.HostPath("common").c_str(), 1), 0);
  EXPECT_EQ(LoadStartupPlugins(), 1);
  EXPECT_EQ(PluginPath(0), common);

  // Nothing loadable under Common Files: the program's folder is used instead.
  ASSERT_EQ(setenv("ZELRESIZE_COMMON_FILES", drive.HostPath("nothing").c_str(), 1), 0);
  // With that folder empty, the plug-ins come from the program's folder, which holds at least the
  // two built ones.
  EXPECT_GE(LoadStartupPlugins(), 2);
  const auto programFolder = platform::ProgramFolder();
  ASSERT_TRUE(programFolder);
  EXPECT_EQ(PluginPath(0).rfind(*programFolder, 0), 0u) << PluginPath(0);
  unsetenv("ZELRESIZE_COMMON_FILES");
}

TEST_F(PluginHostTest, JobPathRunsOnTheCallingThreadWithTheFileOpen) {
  const std::string plugin = PlaceFake(drive, "plugins", "good_a");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  FakeProbe probe(plugin);
  DibImage image;
  ASSERT_EQ(DecodeWithPlugins(FakePicture(), nullptr, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(plugintest::PixelAt(image, 1, 1), (plugintest::Bgr{1, 2, 3}));
  EXPECT_EQ(probe.Calls("GetPicture"), 1);
  EXPECT_EQ(probe.Calls("GetPreview"), 0);
  // The job path calls GetPicture on the caller's thread. The plug-in sees a non-negative handle,
  // meaning the host passed the opened file.
  EXPECT_EQ(probe.LastThread(), plugintest::ThisThread());
  EXPECT_GE(probe.LastHandle(), 0);
}

int StopAtOnce(int, int, std::intptr_t) { return 1; }

TEST_F(PluginHostTest, AStoppedPluginIsReportedAndTheNextIsStillAsked) {
  // The fourth argument names the library file.
  const std::string first = PlaceFake(drive, "plugins", "cancel", "cancel1.spi");
  const std::string second = PlaceFake(drive, "plugins", "good_a", "good.spi");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  ASSERT_EQ(PluginCount(), 2u);
  FakeProbe probe1(first), probe2(second);

  DibImage image;
  // The cancelling plug-in's stop is not returned while another loaded plug-in can still decode
  // the file.
  EXPECT_EQ(DecodeWithPlugins(FakePicture(), StopAtOnce, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(probe1.Calls("GetPicture"), 1);
  EXPECT_EQ(probe2.Calls("GetPicture"), 1);
  // With the stopping plug-in alone, the stop is what the caller hears.
  PlaceFake(drive, "alone", "cancel");
  // Loading the other folder replaces the table, leaving only the cancelling fake.
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("alone")), 1);
  EXPECT_EQ(DecodeWithPlugins(FakePicture(), StopAtOnce, 0, image), LoadResult::kCancelled);
  EXPECT_TRUE(image.IsEmpty());
}

// A plug-in that took the file up and failed says why; "not this format" is left for files no
// plug-in accepted.
TEST_F(PluginHostTest, FailuresSayWhyInEveryPath) {
  struct Case {
    const char* fake;
    bool picturesAsked;
    LoadResult result;
  } cases[] = {{"failing", true, LoadResult::kDecoderFailure},
               {"out_of_memory", true, LoadResult::kOutOfMemory},
               {"bad_header", true, LoadResult::kTooLarge},
               {"good_a", false, LoadResult::kNotThisFormat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fake);
    // A fresh drive per case keeps each fake's folder apart. The table is unloaded at the end of
    // each iteration.
    testkit::TempDrive d('D');
    const std::string plugin = PlaceFake(d, "plugins", c.fake);
    ASSERT_EQ(vupGRPLoadSusiePlagin(d.ProgramPath("plugins")), 1);
    FakeProbe probe(plugin);
    // The good plug-in declines this file; the others accept it and fail or hand back a header
    // that describes 2^31 x 2^31 pixels, which the host refuses without reading the blocks.
    const std::string file = c.picturesAsked ? "picture.fak" : "other.fak";
    d.WriteFile(file, std::string(c.picturesAsked ? "FAKE" : "JUNK"));
    DibImage image;
    EXPECT_EQ(DecodeWithPlugins(d.ProgramPath(file), nullptr, 0, image), c.result);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(DecodePreviewWithPlugins(d.ProgramPath(file), nullptr, 0, image), c.result);
    EXPECT_TRUE(image.IsEmpty());
    // The good fake declines the JUNK file, so none of its decoders run and the plain "not this
    // format" remains.
    EXPECT_EQ(probe.Calls("GetPicture"), c.picturesAsked ? 2 : 0);
    EXPECT_EQ(probe.Calls("GetPreview"), c.picturesAsked ? 1 : 0);
    UnloadPlugins();
  }
}

TEST_F(PluginHostTest, AShortColourTableIsCompletedAndTheHeaderMadePlain) {
  PlaceFake(drive, "plugins", "short_table");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  DibImage image;
  ASSERT_EQ(DecodeWithPlugins(FakePicture(), nullptr, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(image.Info().biSize, 40u);
  EXPECT_EQ(image.Info().biClrUsed, 2u);
  // The header is normalised to a 40-byte info header followed by a full 256-entry table: 40 +
  // 1024 = 1064 bytes. biClrUsed keeps the plug-in's 2.
  ASSERT_EQ(image.header.size(), 40u + 256 * 4);
  EXPECT_EQ(plugintest::PixelAt(image, 1, 0), (plugintest::Bgr{51, 2, 3}));
  EXPECT_EQ(plugintest::PixelAt(image, 0, 1), (plugintest::Bgr{9, 8, 7}));
  // Entries past the two supplied ones must be zero in all four bytes.
  for (int i = 2; i < 256; ++i) {
    const RgbQuad& entry = image.ColorTable()[i];
    EXPECT_EQ(entry.blue | entry.green | entry.red | entry.reserved, 0) << i;
  }
}

TEST_F(PluginHostTest, AFileThatCannotBeOpenedSaysSo) {
  PlaceFake(drive, "plugins", "good_a");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  DibImage image;
  EXPECT_EQ(DecodeWithPlugins(drive.ProgramPath("missing.fak"), nullptr, 0, image),
            LoadResult::kCannotOpen);
}

// The plug-in's own GetPictureInfo size is checked before it is asked to decode; a plug-in that
// cannot tell its size is measured by what it delivers.
TEST_F(PluginHostTest, APictureOverThePixelLimitIsRefusedBeforeItIsDecoded) {
  const struct {
    const char* fake;
    std::uint64_t maxPixels;
    LoadResult result;
    int picturesAsked;
    // Every case's preview is 1 x 1. no_info can pass its limit of 3 on the preview even though
    // its 2 x 2 job picture does not.
    LoadResult previewResult;  // the preview is 1 x 1
  } cases[] = {
      // declares 7 x 5, delivers 2 x 2
      {"good_a", 35, LoadResult::kLoaded, 1, LoadResult::kLoaded},
      {"good_a", 34, LoadResult::kTooLarge, 0, LoadResult::kTooLarge},
      {"no_info", 4, LoadResult::kLoaded, 1, LoadResult::kLoaded},
      {"no_info", 3, LoadResult::kTooLarge, 1, LoadResult::kLoaded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fake) + " within " + std::to_string(c.maxPixels));
    testkit::TempDrive d('D');
    const std::string plugin = PlaceFake(d, "plugins", c.fake);
    ASSERT_EQ(vupGRPLoadSusiePlagin(d.ProgramPath("plugins")), 1);
    FakeProbe probe(plugin);
    d.WriteFile("picture.fak", std::string("FAKE"));
    DibImage image;
    EXPECT_EQ(DecodeWithPlugins(d.ProgramPath("picture.fak"), nullptr, 0, image, c.maxPixels),
              c.result);
    // The image holds a picture exactly when the result is a load. A refusal after decoding must
    // also leave it empty.
    EXPECT_EQ(image.IsEmpty(), !IsLoaded(c.result));
    EXPECT_EQ(probe.Calls("GetPicture"), c.picturesAsked);
    EXPECT_EQ(
        DecodePreviewWithPlugins(d.ProgramPath("picture.fak"), nullptr, 0, image, c.maxPixels),
        c.previewResult);
    UnloadPlugins();
  }
}

TEST_F(PluginHostTest, PreviewPathUsesGetPreviewOnAWorkerThread) {
  const std::string plugin = PlaceFake(drive, "plugins", "good_a");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  FakeProbe probe(plugin);
  DibImage image;
  ASSERT_EQ(DecodePreviewWithPlugins(FakePicture(), nullptr, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 1);
  // The 1 x 1 preview's pixel {1, 4, 5} differs from the job picture's colours, which shows that
  // GetPreview, not GetPicture, produced it.
  EXPECT_EQ(plugintest::PixelAt(image, 0, 0), (plugintest::Bgr{1, 4, 5}));
  EXPECT_EQ(probe.Calls("GetPreview"), 1);
  EXPECT_EQ(probe.Calls("GetPicture"), 0);
  // The preview path runs the plug-in on a thread other than the caller's.
  EXPECT_NE(probe.LastThread(), plugintest::ThisThread());
}

TEST_F(PluginHostTest, PreviewPathFallsBackToGetPicture) {
  const std::string plugin = PlaceFake(drive, "plugins", "preview_fails");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  FakeProbe probe(plugin);
  DibImage image;
  ASSERT_EQ(DecodePreviewWithPlugins(FakePicture(), nullptr, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 2);
  // Blue 41 marks the preview_fails fake. The picture is its 2 x 2 GetPicture result, still run on
  // the worker thread.
  EXPECT_EQ(plugintest::PixelAt(image, 0, 1), (plugintest::Bgr{41, 2, 3}));
  EXPECT_EQ(probe.Calls("GetPreview"), 1);
  EXPECT_EQ(probe.Calls("GetPicture"), 1);
  EXPECT_NE(probe.LastThread(), plugintest::ThisThread());
}

TEST_F(PluginHostTest, PictureInfoComesFromTheFirstAcceptingPlugin) {
  PlaceFake(drive, "plugins", "good_a");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  PictureInfoRecord record;
  ASSERT_EQ(PluginPictureInfo(FakePicture(), record), 1);
  EXPECT_EQ(record.width, 7);
  EXPECT_EQ(record.height, 5);
  ASSERT_FALSE(record.text.empty());
  // The text is compared as a null-terminated C string.
  EXPECT_STREQ(reinterpret_cast<const char*>(record.text.data()), "fake");

  drive.WriteFile("other.fak", std::string("JUNK"));
  // A file that no plug-in accepts gives 0 from the info path.
  EXPECT_EQ(PluginPictureInfo(drive.ProgramPath("other.fak"), record), 0);
}

TEST_F(PluginHostTest, UnloadEmptiesTheTable) {
  PlaceFake(drive, "plugins", "good_a");
  ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  UnloadPlugins();
  EXPECT_EQ(PluginCount(), 0u);
  // Unloading clears the slots as well as the count. A later decode then finds no plug-in and
  // reports "not this format".
  EXPECT_EQ(PluginSlotCount(), 0u);
  DibImage image;
  EXPECT_EQ(DecodeWithPlugins(FakePicture(), nullptr, 0, image), LoadResult::kNotThisFormat);
}

}  // namespace
}  // namespace zel
