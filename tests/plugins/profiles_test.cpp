// Colour profiles of plug-in pictures reach the job as a JPEG's own do: each plug-in hands on the
// profile its file carries, whole, whether the picture is read whole or streamed, and a JPEG
// written with the colours kept carries it on.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codec/jpeg_metadata.h"
#include "imagein/loader_dispatch.h"
#include "imagein/plugin_host.h"
#include "job/picture_pipeline.h"
#include "tests/codec/profile_fixture.h"
#include "tests/plugins/format_samples.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/plugins/png_samples.h"
#include "tests/plugins/steps_ui.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using formats::Bytes;

class ProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* plugin :
         {PNG_PLUGIN_PATH, WEBP_PLUGIN_PATH, TIFF_PLUGIN_PATH, HEIF_PLUGIN_PATH}) {
      plugintest::PlaceBuiltPlugin(drive, "plugins", plugin);
    }
    ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  }
  void TearDown() override { UnloadPlugins(); }

  // A picture file of one format, carrying `profile` when it is not null.
  struct Format {
    const char* name;
    std::function<void(const std::string& name, const Bytes* profile)> write;
  };

  std::vector<Format> Formats() {
    const formats::Rgba picture = formats::MakeRgba(24, 16, false, 3);
    const auto put = [this](const std::string& name, const Bytes& bytes) {
      ASSERT_TRUE(drive.WriteFile(name, bytes));
    };
    std::vector<Format> all = {
        {"png, streamed",
         [=](const std::string& name, const Bytes* profile) {
           put(name, plugintest::EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24}, 24, 16,
                                           profile));
         }},
        {"png, interlaced",
         [=](const std::string& name, const Bytes* profile) {
           put(name, plugintest::EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, true, false, 24}, 24, 16,
                                           profile));
         }},
        {"webp",
         [=](const std::string& name, const Bytes* profile) {
           const Bytes webp = formats::EncodeWebp(picture, true, false);
           put(name, profile != nullptr ? formats::WithWebpProfile(webp, *profile) : webp);
         }},
        {"tiff",
         [=, this](const std::string& name, const Bytes* profile) {
           formats::TiffCase c{"rgb", PHOTOMETRIC_RGB, 8};
           c.profile = profile;
           formats::WriteTiff(drive.HostPath(name), c, 24, 16);
         }},
    };
    for (const formats::HeifCodec codec : {formats::HeifCodec::kHevc, formats::HeifCodec::kAv1}) {
      if (!formats::CanEncodeHeif(codec)) continue;
      all.push_back({codec == formats::HeifCodec::kHevc ? "heic" : "avif",
                     [=](const std::string& name, const Bytes* profile) {
                       put(name, formats::EncodeHeif(picture, codec, 1, false, profile));
                     }});
    }
    return all;
  }

  // The ICC profile of the JPEG file written by the job with --keep-metadata, in one piece.
  std::optional<Bytes> WrittenProfile(const std::string& source) {
    JobSettings settings;
    settings.colour = ColourHandling::kKeep;
    settings.targetWidth = settings.targetHeight = 50;
    plugintest::StepsUi ui;
    JobProgress progress(ui, ui.stop);
    std::remove(drive.HostPath("out.jpg").c_str());
    const PictureOutcome outcome = ProducePicture(progress, settings, drive.ProgramPath(source), 0,
                                                  "", [&] { return drive.ProgramPath("out.jpg"); });
    EXPECT_TRUE(outcome.written);
    DibImage image;
    jpeg::SourceMetadata written;
    EXPECT_TRUE(IsLoaded(
        LoadDibFile(drive.ProgramPath("out.jpg"), nullptr, 0, image, kDefaultMaxPixels, &written)));
    if (written.iccChunks.empty()) return std::nullopt;
    return jpeg::IccProfileOf(written).value_or(Bytes{});
  }

  testkit::TempDrive drive{'C'};
};

TEST_F(ProfilesTest, EachPlugInHandsOnItsPicturesProfileWhole) {
  // One profile in one JPEG chunk, one that would take two, and a real one the job writes on.
  const Bytes small = formats::MakeIccProfile(300);
  const Bytes large = formats::MakeIccProfile(70000);
  const Bytes wide = testing::WideRgbProfile();
  for (const Format& format : Formats()) {
    for (const Bytes* profile : {&small, &large, &wide, static_cast<const Bytes*>(nullptr)}) {
      SCOPED_TRACE(std::string(format.name) + " " +
                   (profile != nullptr ? std::to_string(profile->size()) : "none"));
      format.write("p.pic", profile);
      DibImage image;
      jpeg::SourceMetadata metadata;
      ASSERT_EQ(
          LoadDibFile(drive.ProgramPath("p.pic"), nullptr, 0, image, kDefaultMaxPixels, &metadata),
          LoadResult::kLoaded);
      EXPECT_EQ(metadata.iccProfile, profile != nullptr ? std::optional(*profile) : std::nullopt);
      if (profile == &wide || profile == nullptr) {
        EXPECT_EQ(WrittenProfile("p.pic"),
                  profile != nullptr ? std::optional(*profile) : std::nullopt);
      }
    }
  }
}

// A profile shorter than a profile's header is damaged: the picture is read without it.
TEST_F(ProfilesTest, AProfileTooShortToBeOneIsNotHandedOn) {
  const Bytes stub(40, 7);
  formats::TiffCase c{"rgb", PHOTOMETRIC_RGB, 8};
  c.profile = &stub;
  formats::WriteTiff(drive.HostPath("p.tif"), c, 24, 16);
  DibImage image;
  jpeg::SourceMetadata metadata;
  ASSERT_EQ(
      LoadDibFile(drive.ProgramPath("p.tif"), nullptr, 0, image, kDefaultMaxPixels, &metadata),
      LoadResult::kLoaded);
  EXPECT_FALSE(metadata.iccProfile);
  EXPECT_EQ(WrittenProfile("p.tif"), std::nullopt);
}

}  // namespace
}  // namespace zel
