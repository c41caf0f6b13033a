/*
 * Checks the picture transforms on DIBs of 8, 16 and 24 bits, stored with upward or downward rows.
 * Each transform code is checked against a table of where every new pixel comes from, and the
 * tests also cover composing codes, turning stored orientations upright, corner and one-pixel
 * cases, inverse pairs and pictures wider than the turning bands. Test pictures carry their own
 * positions in their bytes, so a result is checked by reading labels rather than colours. Further
 * tests show which calls are refused and leave the picture untouched, and how progress reports and
 * a stop request shape a half-done turn.
 */
#include "imageproc/transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "imageproc/working_memory.h"
#include "tests/codec/metadata_fixture.h"
#include "tests/imageproc/picture_helpers.h"

namespace zel {
namespace {

using testing::Pixel24;
using testing::ProgressLog;
using Call = ProgressLog::Call;

// A picture whose every pixel tells where it stands: (x, y from the top) coded in its bytes.
DibImage Labelled(std::int32_t width, std::int32_t height, std::uint16_t bits = 24) {
  DibImage image = MakeDib(width, height, bits, bits == 8 ? 256 : 0);
  const std::uint32_t h = image.AbsHeight();
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // Example: x 2, y 1 gets 0x10 * 2 + 3 = 0x23. Labels are unique only while x and y stay
      // below 15. The 70-wide picture reuses values across its two rows, but its test reads labels
      // from one row only.
      const std::uint32_t label = 0x10 * (y + 1) + (x + 1);
      // LineFromTop hides the row order, so the label follows the visible position whether the
      // height is positive or negative.
      std::uint8_t* p = image.LineFromTop(y) + x * (bits / 8);
      // Each further byte of a pixel adds 0x40, so the bytes of one pixel differ. The cast keeps
      // the low 8 bits.
      for (int b = 0; b < bits / 8; ++b) p[b] = static_cast<std::uint8_t>(label + 0x40 * b);
    }
  }
  return image;
}

// The label of the pixel at (x, y from the top), whatever the depth.
std::uint32_t Label(const DibImage& image, std::uint32_t x, std::uint32_t y) {
  // Reads byte 0 of the pixel only. For 8 bits that byte is the palette index itself.
  return image.LineFromTop(y)[x * (image.Info().biBitCount / 8)];
}

// The expected label as a full number; it equals what Label reads as long as it stays under 256.
std::uint32_t LabelOf(std::uint32_t x, std::uint32_t y) { return 0x10 * (y + 1) + (x + 1); }

// Where the new pixel (x', y') comes from, for a picture of W x H, per code.
struct CodeCase {
  int code;
  // True for codes whose result has width and height exchanged.
  bool swapsSides;
  // Maps a new position to the old one, given the old width and height. Example: code 1 on 3 x 2
  // sends new (1, 0) to old (0, 2 - 1 - 1) = (0, 0).
  std::function<std::pair<int, int>(int x, int y, int w, int h)> from;
};

// Code 1 is the clockwise turn, 3 the counter-clockwise one and 2 the half turn. Codes 4 and 6 are
// the two diagonal reflections, 5 the left-right mirror and 7 the top-bottom flip. Codes 8 and -1
// lie outside 0..7 and are expected to change nothing.
const std::vector<CodeCase>& CodeCases() {
  static const std::vector<CodeCase> cases = {
      {0, false,
       [](int x, int y, int, int) {
         return std::pair{x, y};
       }},
      {1, true,
       [](int x, int y, int, int h) {
         return std::pair{y, h - 1 - x};
       }},
      {2, false,
       [](int x, int y, int w, int h) {
         return std::pair{w - 1 - x, h - 1 - y};
       }},
      {3, true,
       [](int x, int y, int w, int) {
         return std::pair{w - 1 - y, x};
       }},
      {4, true,
       [](int x, int y, int, int) {
         return std::pair{y, x};
       }},
      {5, false,
       [](int x, int y, int w, int) {
         return std::pair{w - 1 - x, y};
       }},
      {6, true,
       [](int x, int y, int w, int h) {
         return std::pair{w - 1 - y, h - 1 - x};
       }},
      {7, false,
       [](int x, int y, int, int h) {
         return std::pair{x, h - 1 - y};
       }},
      {8, false,
       [](int x, int y, int, int) {
         return std::pair{x, y};
       }},
      {-1, false,
       [](int x, int y, int, int) {
         return std::pair{x, y};
       }},
  };
  return cases;
}

TEST(ApplyTransformCode, EveryCodeOnAThreeByTwoPicture) {
  // The two depths that can be turned, each with upward (positive height) and downward rows.
  for (std::uint16_t bits : {16, 24}) {
    for (std::int32_t sign : {1, -1}) {
      for (const CodeCase& c : CodeCases()) {
        DibImage image = Labelled(3, 2 * sign, bits);
        // Every code reports 1, even 8 and -1.
        EXPECT_EQ(ApplyTransformCode(image, c.code), 1) << c.code;
        const std::int32_t w = c.swapsSides ? 2 : 3, h = c.swapsSides ? 3 : 2;
        ASSERT_EQ(image.Width(), w) << "code " << c.code;
        ASSERT_EQ(image.AbsHeight(), static_cast<std::uint32_t>(h)) << "code " << c.code;
        // Only the two turns are checked for upward storage; the diagonal codes may end with a
        // negated height, as the one-pixel test shows.
        if (c.code == 1 || c.code == 3) {
          EXPECT_GT(image.Info().biHeight, 0) << "turned pictures are stored upward";
        }
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            // The table takes the old size, 3 x 2, not the new one.
            const auto [ox, oy] = c.from(x, y, 3, 2);
            EXPECT_EQ(Label(image, x, y), LabelOf(ox, oy))
                << "code " << c.code << " bits " << bits << " sign " << sign << " at " << x << ","
                << y;
          }
        }
      }
    }
  }
}

// The labels of a picture, top line first, with its width: equal when the pictures look alike.
std::pair<std::int32_t, std::vector<std::uint32_t>> Seen(const DibImage& image) {
  std::vector<std::uint32_t> labels;
  // Reads the top line first through LineFromTop, so an upward and a downward picture that look
  // the same give equal results.
  for (std::uint32_t y = 0; y < image.AbsHeight(); ++y) {
    for (std::int32_t x = 0; x < image.Width(); ++x) labels.push_back(Label(image, x, y));
  }
  return {image.Width(), labels};
}

TEST(ComposeTransformCodes, OneTurnDoesWhatTheTwoCodesDo) {
  // All 100 ordered pairs from -1 to 8, so codes outside 0..7 must compose as no change.
  for (int first = -1; first <= 8; ++first) {
    for (int second = -1; second <= 8; ++second) {
      DibImage twice = Labelled(3, 2);
      ASSERT_EQ(ApplyTransformCode(twice, first), 1);
      ASSERT_EQ(ApplyTransformCode(twice, second), 1);
      DibImage once = Labelled(3, 2);
      const int both = ComposeTransformCodes(first, second);
      ASSERT_EQ(ApplyTransformCode(once, both), 1);
      // The composed code lies in 0..7 even when both inputs are outside it.
      EXPECT_GE(both, 0);
      EXPECT_LE(both, 7);
      EXPECT_EQ(Seen(once), Seen(twice)) << first << " then " << second;
    }
  }
}

TEST(TransformCodeOfOrientation, TurnsEachStoredOrientationUpright) {
  const DibImage upright = Labelled(3, 2);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Orientations 5 to 8 are stored with width and height exchanged.
    const bool swapsSides = orientation >= 5;
    const std::int32_t w = swapsSides ? 2 : 3, h = swapsSides ? 3 : 2;
    // Stored downward. Each stored pixel is copied from the upright pixel that
    // testing::UprightPixelOf names, three bytes at 24 bits.
    DibImage stored = MakeDib(w, -h, 24, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto [ux, uy] = testing::UprightPixelOf(orientation, x, y, 3, 2);
        std::memcpy(stored.LineFromTop(y) + 3 * x, upright.LineFromTop(uy) + 3 * ux, 3);
      }
    }
    ASSERT_EQ(ApplyTransformCode(stored, TransformCodeOfOrientation(orientation)), 1);
    EXPECT_EQ(Seen(stored), Seen(upright)) << "orientation " << orientation;
  }
  // Values outside 1..8, including 0 and -1, give kTransformNone.
  for (int unknown : {0, 9, -1}) EXPECT_EQ(TransformCodeOfOrientation(unknown), kTransformNone);
}

TEST(ApplyTransformCode, TurnsPutTheTopLeftPixelWhereExpected) {
  DibImage clockwise = Labelled(3, 2);
  ASSERT_EQ(RotateDibClockwise(clockwise), 1);
  // Clockwise on 3 x 2 gives 2 x 3, and new (1, 0) comes from old (0, 2 - 1 - 1) = (0, 0).
  EXPECT_EQ(Label(clockwise, 1, 0), LabelOf(0, 0));  // top-right corner
  DibImage counter = Labelled(3, 2);
  ASSERT_EQ(RotateDibCounterClockwise(counter), 1);
  // Counter-clockwise: new (0, 2) comes from old (3 - 1 - 2, 0) = (0, 0).
  EXPECT_EQ(Label(counter, 0, 2), LabelOf(0, 0));  // lower-left corner
}

TEST(ApplyTransformCode, OnePixelLooksTheSameUnderEveryCode) {
  // Labelled(1, 1) starts with height 1. Codes 2, 4, 6 and 7 end with the height negated. The
  // turns 1 and 3 store upward, and code 5 leaves the sign.
  const std::int32_t heightAfter[] = {1, 1, -1, 1, -1, 1, -1, -1};
  for (int code = 0; code < 8; ++code) {
    DibImage image = Labelled(1, 1);
    EXPECT_EQ(ApplyTransformCode(image, code), 1) << "code " << code;
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Info().biHeight, heightAfter[code]) << "code " << code;
    // Compared against a fresh labelled pixel, so all three bytes count.
    EXPECT_EQ(Pixel24(image, 0, 0), Pixel24(Labelled(1, 1), 0, 0)) << "code " << code;
  }
}

TEST(ApplyTransformCode, InversePairsRestoreThePicture) {
  // A fixed seed gives the same random picture on every run.
  std::mt19937 rng(11);
  const DibImage original = testing::RandomPicture(rng, 5, 3);
  auto samePicture = [&](const DibImage& image) {
    // Compares what is seen through Pixel24, so a result stored in the other row order still
    // matches.
    if (image.Width() != 5 || image.AbsHeight() != 3) return false;
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 5; ++x) {
        if (Pixel24(image, x, y) != Pixel24(original, x, y)) return false;
      }
    }
    return true;
  };
  // The half turn, the mirror, both diagonals and the flip each undo themselves, and the two turns
  // undo each other.
  for (auto [first, second] : {std::pair{2, 2}, std::pair{5, 5}, std::pair{1, 3}, std::pair{3, 1},
                               std::pair{4, 4}, std::pair{6, 6}, std::pair{7, 7}}) {
    // Changing the row order twice restores it, so each pair starts from the original order.
    DibImage image = testing::OtherRowOrder(testing::OtherRowOrder(original));  // a copy
    EXPECT_EQ(ApplyTransformCode(image, first), 1);
    EXPECT_EQ(ApplyTransformCode(image, second), 1);
    EXPECT_TRUE(samePicture(image)) << first << " then " << second;
  }
}

// Pictures wider than the bands in which turns are made, pixel by pixel against the formulas:
// clockwise (x', y') comes from (y', H - 1 - x'), counter-clockwise from (W - 1 - y', x').
TEST(ApplyTransformCode, TurnsOfWidePicturesFollowTheFormulas) {
  std::mt19937 rng(12);
  for (std::uint16_t bits : {16, 24}) {
    for (auto [w, h] : {std::pair{70, 5}, std::pair{33, 40}, std::pair{129, 1}}) {
      for (std::int32_t sign : {1, -1}) {
        DibImage original = MakeDib(w, h * sign, bits, 0);
        // Random bytes fill the whole pixel block, row padding included.
        for (std::size_t k = 0; k < original.pixels.size(); ++k) {
          original.pixels.data()[k] = static_cast<std::uint8_t>(rng());
        }
        const unsigned bytes = bits / 8;
        // Compares every byte of a pixel at a visible position in the turned picture and in the
        // original.
        auto same = [&](const DibImage& turned, std::uint32_t x, std::uint32_t y, std::uint32_t ox,
                        std::uint32_t oy) {
          return std::memcmp(turned.LineFromTop(y) + x * bytes,
                             original.LineFromTop(oy) + ox * bytes, bytes) == 0;
        };
        for (bool clockwise : {true, false}) {
          DibImage turned = testing::OtherRowOrder(testing::OtherRowOrder(original));
          ASSERT_EQ(clockwise ? RotateDibClockwise(turned) : RotateDibCounterClockwise(turned), 1);
          ASSERT_EQ(turned.Width(), h);
          // Turned pictures come out stored upward, with a positive height equal to the old width.
          ASSERT_EQ(turned.Info().biHeight, w);
          for (int y = 0; y < w; ++y) {
            for (int x = 0; x < h; ++x) {
              // Every new pixel is checked, so a band boundary that is off by one shows as a
              // mismatch.
              const bool ok =
                  clockwise ? same(turned, x, y, y, h - 1 - x) : same(turned, x, y, w - 1 - y, x);
              ASSERT_TRUE(ok) << w << "x" << h * sign << " " << bits << " bits "
                              << (clockwise ? "clockwise" : "counter-clockwise") << " at " << x
                              << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(FlipDibVertical, ChangesOnlyTheSignOfTheHeight) {
  DibImage image = Labelled(3, 2);
  // Kept to show the pixel block is neither reallocated nor rewritten.
  const std::uint8_t* pixels = image.pixels.data();
  const std::vector<std::uint8_t> before(pixels, pixels + image.pixels.size());
  EXPECT_EQ(FlipDibVertical(image), 1);
  EXPECT_EQ(image.Info().biHeight, -2);
  EXPECT_EQ(image.pixels.data(), pixels);
  EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + image.pixels.size()), before);
}

TEST(Transforms, EightBitPicturesMirrorTheirIndexesButDoNotTurn) {
  DibImage image = Labelled(5, 2, 8);  // rows of 8 bytes: 5 indexes and 3 fill bytes
  image.pixels.data()[5] = 0xEE;       // a fill byte that the mirror clears
  const std::vector<std::uint8_t> before(image.pixels.data(),
                                         image.pixels.data() + image.pixels.size());
  // The log records every progress call, so an empty log shows the refused turns never started.
  ProgressLog log;
  // Both turns refuse 8-bit pictures with 0. Pixels, fill bytes and width stay as they were.
  EXPECT_EQ(RotateDibClockwise(image, ProgressLog::Record, log.data()), 0);
  EXPECT_EQ(RotateDibCounterClockwise(image, ProgressLog::Record, log.data()), 0);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(
      std::vector<std::uint8_t>(image.pixels.data(), image.pixels.data() + image.pixels.size()),
      before);
  EXPECT_EQ(image.Width(), 5);

  // The mirror does work on 8 bits: each line's 5 indexes are reversed and its fill bytes are
  // zeroed.
  EXPECT_EQ(MirrorDibHorizontal(image), 1);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(Label(image, x, y), LabelOf(4 - x, y));
  }
  EXPECT_EQ(image.pixels.data()[5], 0);

  // Codes that cannot turn it leave it as it was, flip included.
  for (int code : {1, 3, 4, 6}) {
    DibImage eight = Labelled(5, 2, 8);
    // Codes that exchange the sides return 0. Codes 4 and 6 do not even apply their flip, since
    // the height keeps its sign.
    EXPECT_EQ(ApplyTransformCode(eight, code), 0) << code;
    EXPECT_EQ(eight.Info().biHeight, 2) << code;
    EXPECT_EQ(eight.Width(), 5) << code;
  }
}

// A code either runs whole or leaves the picture exactly as it was: a half-done code would be
// written as if it had been applied.
TEST(Transforms, WithoutWorkingMemoryEveryCodeLeavesThePictureAsItWas) {
  // Held for the whole test, so each code below runs while working memory is refused.
  const detail::WorkingMemoryRefusal noMemory;
  // Codes 1 to 6 all need memory, including the mirror and the half turn.
  for (int code : {1, 2, 3, 4, 5, 6}) {
    DibImage image = Labelled(3, 2);
    const std::vector<std::uint8_t> before(image.pixels.data(),
                                           image.pixels.data() + image.pixels.size());
    ProgressLog log;
    // A refused code returns 0 before its first progress report.
    EXPECT_EQ(ApplyTransformCode(image, code, ProgressLog::Record, log.data()), 0) << code;
    EXPECT_TRUE(log.calls.empty()) << code;
    EXPECT_EQ(image.Width(), 3) << code;
    EXPECT_EQ(image.Info().biHeight, 2) << code;
    EXPECT_EQ(
        std::vector<std::uint8_t>(image.pixels.data(), image.pixels.data() + image.pixels.size()),
        before)
        << code;
  }
  // A flip needs no memory.
  DibImage image = Labelled(3, 2);
  // Code 7 only negates the height, so it still works.
  EXPECT_EQ(ApplyTransformCode(image, 7), 1);
  EXPECT_EQ(image.Info().biHeight, -2);
}

TEST(Transforms, UnsupportedDepthsAndDamagedImagesAreLeftAlone) {
  ProgressLog log;
  DibImage four = MakeDib(6, 2, 4, 16);
  EXPECT_EQ(MirrorDibHorizontal(four, ProgressLog::Record, log.data()), 0);
  DibImage wide = Labelled(3, 2, 32);
  // 32 bits is refused by the turn just as 8 bits is.
  EXPECT_EQ(RotateDibClockwise(wide, ProgressLog::Record, log.data()), 0);
  EXPECT_EQ(wide.Width(), 3);
  EXPECT_TRUE(log.calls.empty());

  // A header that claims more rows than the pixel block holds.
  DibImage damaged = Labelled(3, 2);
  damaged.Info().biHeight = 40;
  // Both calls return 0 and change neither the height nor the width.
  EXPECT_EQ(RotateDibClockwise(damaged), 0);
  EXPECT_EQ(MirrorDibHorizontal(damaged), 0);
  EXPECT_EQ(damaged.Info().biHeight, 40);
  EXPECT_EQ(damaged.Width(), 3);
}

TEST(Transforms, ProgressAndStop) {
  {
    ProgressLog log;
    DibImage image = Labelled(3, 2);
    // An opening report of 0, then one report before each of the 3 new rows with the rows done so
    // far, then a closing 3 of 3. The total is the new height, which is the old width.
    EXPECT_EQ(RotateDibClockwise(image, ProgressLog::Record, log.data()), 1);
    EXPECT_EQ(log.calls, (std::vector<Call>{{0, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  }
  {
    // Stop before the second column: the new picture has its size, one line done, the rest black.
    ProgressLog log;
    // The third report, made before new row 1, answers 1 and stops the turn.
    log.answers = {0, 0, 1};
    DibImage image = Labelled(3, 2);
    EXPECT_EQ(RotateDibCounterClockwise(image, ProgressLog::Record, log.data()), 1);
    // The stopped turn still returns 1, and the closing 3 of 3 is still reported.
    EXPECT_EQ(log.calls, (std::vector<Call>{{0, 3}, {0, 3}, {1, 3}, {3, 3}}));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Info().biHeight, 3);
    // Counter-clockwise, new (0, 0) comes from old (3 - 1 - 0, 0) = (2, 0), and new (1, 0) from
    // old (2, 1).
    EXPECT_EQ(Label(image, 0, 0), LabelOf(2, 0));
    EXPECT_EQ(Label(image, 1, 0), LabelOf(2, 1));
    for (std::uint32_t y = 1; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 2; ++x) EXPECT_EQ(Pixel24(image, x, y), 0u);
    }
  }
  {
    // A stop in the middle of a wide picture: the new rows from the stop on stay black.
    ProgressLog log;
    // Reports 0 to 40 answer 0.
    log.answers.assign(41, 0);
    log.answers.push_back(1);  // call 41 is the report before new row 40
    DibImage image = Labelled(70, 2);
    EXPECT_EQ(RotateDibClockwise(image, ProgressLog::Record, log.data()), 1);
    // The 41 reports before the stop, the stopping report and the closing 70 of 70 make 43.
    ASSERT_EQ(log.calls.size(), 43u);
    EXPECT_EQ(log.calls[41], (Call{40, 70}));
    EXPECT_EQ(log.calls[42], (Call{70, 70}));
    EXPECT_EQ(image.Width(), 2);
    for (std::uint32_t i = 0; i < 70; ++i) {
      // New row i from the top holds old column i.
      const std::uint32_t expected = i < 40 ? LabelOf(i, 1) : 0;
      EXPECT_EQ(Label(image, 0, i), expected) << i;
    }
  }
  {
    // The mirror stops before memory row 1, which keeps its order; 2 does not stop it.
    ProgressLog log;
    // Reports come at the opening and then before memory rows 0 and 1; the third answers 1.
    log.answers = {0, 2, 1};
    DibImage image = Labelled(3, 2);  // upward: memory row 1 is the top line
    EXPECT_EQ(MirrorDibHorizontal(image, ProgressLog::Record, log.data()), 1);
    EXPECT_EQ(log.calls, (std::vector<Call>{{0, 2}, {0, 2}, {1, 2}, {2, 2}}));
    // Memory row 0 is the bottom line, y = 1 from the top. It is mirrored, so x = 0 holds what was
    // at x = 2.
    EXPECT_EQ(Label(image, 0, 1), LabelOf(2, 1));
    // The top line, memory row 1, is untouched.
    EXPECT_EQ(Label(image, 0, 0), LabelOf(0, 0));
  }
}

}  // namespace
}  // namespace zel
