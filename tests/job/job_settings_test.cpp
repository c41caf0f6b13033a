/*
 * Checks that InitJobSettings returns every job setting and the shared application state to their
 * start values. Both are first filled with other values, then reset once, then compared field by
 * field.
 */
#include "job/job_settings.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(JobSettingsTest, InitGivesEveryStartValue) {
  JobSettings settings;
  AppState state;
  // Scribble over both first: InitJobSettings must reset, not merely leave defaults alone.
  settings.targetWidth = settings.targetHeight = 7;
  settings.sizeUnit = kSizeUnitDots;
  settings.keepAspect = 0;
  settings.resizeMethod = 0;
  settings.outputFormat = OutputFormat::kBmp;
  settings.jpegQuality = settings.jpegSmoothing = 1;
  settings.outputDirectory = "C:\\out\\";
  settings.baseFileName = "x";
  settings.startNumber = 5;
  settings.outputAlbumFileName = "y.zel";
  settings.outputAlbumTitle = "title";
  state.albumPath = "C:\\a.zel";
  state.albumFileName = 3;
  state.selectedItem = 2;
  state.cancelRequested = true;

  // Both are taken by reference, so the checks below read the very objects that were filled.
  InitJobSettings(settings, state);

  EXPECT_EQ(settings.targetWidth, 50u);
  EXPECT_EQ(settings.targetHeight, 50u);
  // With the percent unit, the two 50s above are a scale and not pixel counts.
  EXPECT_EQ(settings.sizeUnit, kSizeUnitPercent);
  EXPECT_EQ(settings.keepAspect, 1);
  EXPECT_EQ(settings.resizeMethod, 2);  // cubic convolution
  EXPECT_EQ(settings.outputFormat, OutputFormat::kJpeg);
  EXPECT_EQ(settings.jpegQuality, 80);
  EXPECT_EQ(settings.jpegSmoothing, 80);
  EXPECT_EQ(settings.outputDirectory, "");
  EXPECT_EQ(settings.baseFileName, "OutGrp");
  EXPECT_EQ(settings.startNumber, 0u);
  EXPECT_EQ(settings.outputAlbumFileName, "Resize.zel");
  EXPECT_EQ(settings.outputAlbumTitle, "");
  EXPECT_EQ(state.albumPath, "");
  EXPECT_EQ(state.albumFileName, 0u);
  EXPECT_EQ(state.selectedItem, 0u);
  // A stop request that was set beforehand is cleared as well.
  EXPECT_FALSE(state.cancelRequested);
}

}  // namespace
}  // namespace zel
