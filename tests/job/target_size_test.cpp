/*
 * Checks ComputeTargetSize and UsableTargetSize through tables of cases. Each SizeCase fills a
 * JobSettings, the resulting sides are compared, and the case's text labels any failure. One table
 * runs with noEnlarge off and one with it on, so one helper covers both the scaling rules and the
 * cap at the picture's own sides.
 */
#include "job/target_size.h"

#include <gtest/gtest.h>

#include "imagein/dib_image.h"

namespace zel {
namespace {

// One table row: unit and keepAspect go straight into JobSettings, x and y are the requested
// target, and width and height are the picture's size. The expected sides are 64-bit so that a
// result past 32 bits can be stated exactly.
struct SizeCase {
  const char* what;
  int unit;
  int keepAspect;
  std::uint32_t x, y;
  std::uint32_t width, height;
  std::uint64_t expectedWidth, expectedHeight;
};

// noEnlarge is a parameter rather than a column, so each table states it once.
void ExpectSize(const SizeCase& c, bool noEnlarge) {
  JobSettings settings;
  settings.sizeUnit = c.unit;
  settings.keepAspect = c.keepAspect;
  settings.targetWidth = c.x;
  settings.targetHeight = c.y;
  settings.noEnlarge = noEnlarge;
  const TargetSize size = ComputeTargetSize(settings, c.width, c.height);
  EXPECT_EQ(size.width, c.expectedWidth) << c.what;
  EXPECT_EQ(size.height, c.expectedHeight) << c.what;
}

TEST(ComputeTargetSize, PercentAndDotsWithAndWithoutTheAspect) {
  // Traced from the rows: in a 100 by 100 box with the aspect kept, 640 by 480 scales by 100/640
  // to 100 by 75. Half of a 1 by 1 picture truncates to 0 by 0, and that is the expected result.
  const SizeCase cases[] = {
      {"percent keeps the aspect by X, Y unused", kSizeUnitPercent, 1, 50, 999, 640, 480, 320, 240},
      {"percent truncates", kSizeUnitPercent, 1, 33, 50, 100, 100, 33, 33},
      {"percent on both sides", kSizeUnitPercent, 0, 50, 200, 640, 480, 320, 960},
      {"percent of one pixel", kSizeUnitPercent, 1, 50, 50, 1, 1, 0, 0},
      {"dots fitted into a box", kSizeUnitDots, 1, 100, 100, 640, 480, 100, 75},
      {"dots may enlarge", kSizeUnitDots, 1, 640, 640, 320, 240, 640, 480},
      {"dots exactly X by Y", kSizeUnitDots, 0, 123, 45, 640, 480, 123, 45},
      {"dots in a tall box", kSizeUnitDots, 1, 300, 1000, 600, 400, 300, 200},
      // 4294967295 * 1000 / 100 wraps around in 32 bits; the size stays what was asked for.
      {"no wrapping", kSizeUnitPercent, 1, 4294967295u, 0, 1000, 1000, 42949672950ull,
       42949672950ull},
  };
  for (const SizeCase& c : cases) ExpectSize(c, /*noEnlarge=*/false);
}

TEST(ComputeTargetSize, NoEnlargeNeverPassesThePicturesOwnSides) {
  // Each side is capped on its own: 150 percent of 640 by 480 stays 640 by 480, and a 1000 by 100
  // box without the aspect gives 640 by 100.
  const SizeCase cases[] = {
      {"a box larger than the picture", kSizeUnitDots, 1, 1024, 768, 50, 70, 50, 70},
      {"a box smaller than the picture", kSizeUnitDots, 1, 100, 100, 640, 480, 100, 75},
      {"more than 100 percent", kSizeUnitPercent, 1, 150, 0, 640, 480, 640, 480},
      {"each side by itself", kSizeUnitDots, 0, 1000, 100, 640, 480, 640, 100},
      {"percent wider, lower", kSizeUnitPercent, 0, 200, 50, 640, 480, 640, 240},
  };
  for (const SizeCase& c : cases) ExpectSize(c, /*noEnlarge=*/true);
}

TEST(UsableTargetSize, RefusesEmptyAndTooLargeSizes) {
  EXPECT_TRUE(UsableTargetSize({320, 240}));
  EXPECT_TRUE(UsableTargetSize({1, 1}));
  EXPECT_FALSE(UsableTargetSize({0, 240}));
  EXPECT_FALSE(UsableTargetSize({320, 0}));
  EXPECT_FALSE(UsableTargetSize({100000, 100000}));     // past the pixel-block limit
  EXPECT_FALSE(UsableTargetSize({42949672950ull, 1}));  // past any int32 side
  EXPECT_FALSE(UsableTargetSize({1, 0x80000000ull}));
  // kMaxDibBytes / 4 rows of 4 bytes reach the byte limit exactly and one more row passes it, so
  // the limit is inclusive.
  EXPECT_TRUE(UsableTargetSize({1, (kMaxDibBytes / 4)}));  // rows of 4 bytes, exactly the limit
  EXPECT_FALSE(UsableTargetSize({1, (kMaxDibBytes / 4) + 1}));
}

}  // namespace
}  // namespace zel
