// Lanczos-3: its weights, its results against the same filter in double precision, and what it is
// for, pictures reduced without moire. What it shares with the other methods (equal sizes, row
// order, progress and stop, threads, working memory) is tested with them in resample_test.cpp.
#include "imageproc/lanczos3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "imageproc/resample.h"
#include "imageproc/resample_internal.h"
#include "tests/imageproc/picture_helpers.h"

namespace zel {
namespace {

using detail::Lanczos3Axis;

constexpr std::int32_t kOne = 1 << detail::kLanczosWeightBits;

// The destination, stored upward, as a picture.
DibImage Lanczos(const DibImage& source, std::int32_t width, std::int32_t height, int threads = 0) {
  DibImage out = MakeDib(width, height, 24, 0);
  detail::ResampleTuning tuning;
  tuning.threads = threads;
  EXPECT_EQ(detail::ResampleDibTuned(source.Info(), source.pixels.data(), out.Info(),
                                     out.pixels.data(), kResampleLanczos3, NoProgress, 0, tuning),
            1);
  return out;
}

DibImage Flat(std::int32_t width, std::int32_t height, std::uint32_t bgr) {
  DibImage image = MakeDib(width, height, 24, 0);
  for (std::int32_t y = 0; y < std::abs(height); ++y) {
    for (std::int32_t x = 0; x < width; ++x) testing::SetPixel24(image, x, y, bgr);
  }
  return image;
}

double Kernel(double t) {
  t = std::abs(t);
  if (t >= 3.0) return 0.0;
  if (t == 0.0) return 1.0;
  const double pt = std::numbers::pi * t;
  return std::sin(pt) * std::sin(pt / 3.0) / (pt * pt / 3.0);
}

// One axis of the filter in doubles, as written down: every source pixel within the widened
// support, edge pixels repeated, weights divided by their sum.
std::vector<double> FilterAxis(const std::vector<double>& in, std::int32_t destSize) {
  const auto size = static_cast<std::int32_t>(in.size());
  const double scale = static_cast<double>(size) / destSize;
  const double stretch = std::max(1.0, scale);
  std::vector<double> out(destSize);
  for (std::int32_t i = 0; i < destSize; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    double sum = 0.0, weighted = 0.0;
    for (auto x = static_cast<std::int64_t>(std::floor(centre - 3 * stretch));
         x <= static_cast<std::int64_t>(std::ceil(centre + 3 * stretch)); ++x) {
      const double w = Kernel((static_cast<double>(x) - centre) / stretch);
      sum += w;
      weighted += w * in[std::clamp<std::int64_t>(x, 0, size - 1)];
    }
    out[i] = weighted / sum;
  }
  return out;
}

// The picture filtered in doubles, rounded and limited; y counts from the top line.
std::vector<int> ReferenceChannel(const DibImage& source, int channel, std::int32_t width,
                                  std::int32_t height) {
  const std::int32_t sw = source.Width(), sh = static_cast<std::int32_t>(source.AbsHeight());
  std::vector<std::vector<double>> columns(sw);
  for (std::int32_t x = 0; x < sw; ++x) {
    std::vector<double> column(sh);
    for (std::int32_t y = 0; y < sh; ++y) column[y] = source.LineFromTop(y)[3 * x + channel];
    columns[x] = FilterAxis(column, height);
  }
  std::vector<int> out(static_cast<std::size_t>(width) * height);
  for (std::int32_t y = 0; y < height; ++y) {
    std::vector<double> line(sw);
    for (std::int32_t x = 0; x < sw; ++x) line[x] = columns[x][y];
    const std::vector<double> filtered = FilterAxis(line, width);
    for (std::int32_t x = 0; x < width; ++x) {
      out[static_cast<std::size_t>(y) * width + x] =
          static_cast<int>(std::clamp(std::lround(filtered[x]), 0L, 255L));
    }
  }
  return out;
}

TEST(Lanczos3Weights, AddUpToOneInsideThePictureAndWidenWithTheReduction) {
  struct Case {
    std::int32_t source, dest;
    std::int32_t fewestTaps, mostTaps;  // the window of an output index away from the edges
  } cases[] = {
      {100, 100, 1, 1},       // the same size: every output takes its own pixel
      {40, 100, 4, 6},        // enlarging: three pixels on either side
      {1000, 500, 11, 12},    // halving: six on either side
      {4000, 1000, 23, 24},   // a quarter: twelve
      {1000, 370, 15, 17},    // an odd factor
      {4000, 1, 4000, 4000},  // everything into one pixel
      {7, 3, 5, 7},           // a window wider than the picture
      {1, 9, 1, 1},           // one pixel into many
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source << " -> " << c.dest);
    const Lanczos3Axis axis = detail::BuildLanczos3Axis(c.source, c.dest);
    ASSERT_EQ(axis.first.size(), static_cast<std::size_t>(c.dest));
    ASSERT_EQ(axis.weights.size(), static_cast<std::size_t>(c.dest) * axis.taps);
    std::int32_t widest = 0;
    for (std::int32_t i = 0; i < c.dest; ++i) {
      ASSERT_GE(axis.first[i], 0);
      ASSERT_GE(axis.count[i], 1);
      ASSERT_LE(axis.first[i] + axis.count[i], c.source);
      const std::int16_t* w = axis.weights.data() + static_cast<std::size_t>(i) * axis.taps;
      std::int32_t sum = 0;
      for (std::int32_t t = 0; t < axis.taps; ++t) {
        if (t >= axis.count[i]) {
          ASSERT_EQ(w[t], 0) << "past the window";
        }
        sum += w[t];
      }
      ASSERT_EQ(sum, kOne) << "output " << i;
      widest = std::max(widest, axis.count[i]);
      const std::int32_t middle = c.dest / 2;
      if (i == middle) {
        EXPECT_GE(axis.count[i], c.fewestTaps);
        EXPECT_LE(axis.count[i], c.mostTaps);
      }
    }
    EXPECT_EQ(axis.taps, (widest + 7) / 8 * 8) << "weights are packed to the widest window used";
  }

  // A reduction by a whole factor centres outputs symmetrically: the weights of the first and
  // the last output are mirror images (but for rounding), and a window has a positive centre and
  // negative lobes.
  const Lanczos3Axis halving = detail::BuildLanczos3Axis(40, 20);
  for (std::int32_t i = 0; i < 20; ++i) {
    const std::int32_t m = 19 - i;
    ASSERT_EQ(halving.first[i] + halving.count[i], 40 - halving.first[m]);
    for (std::int32_t t = 0; t < halving.count[i]; ++t) {
      ASSERT_NEAR(halving.weights[i * halving.taps + t],
                  halving.weights[m * halving.taps + halving.count[m] - 1 - t], 1);
    }
  }
  const std::int16_t* middle = halving.weights.data() + 10 * halving.taps;
  EXPECT_GT(*std::max_element(middle, middle + halving.taps), kOne / 4);
  EXPECT_LT(*std::min_element(middle, middle + halving.taps), 0);
}

TEST(Lanczos3Resample, MatchesTheFilterInDoublePrecision) {
  std::mt19937 rng(31);
  struct Case {
    std::int32_t sw, sh, dw, dh;
  } cases[] = {
      {64, 48, 32, 24}, {64, 48, 16, 12}, {97, 61, 36, 23}, {37, 29, 80, 61},
      {700, 5, 259, 3}, {5, 300, 4, 111}, {1, 40, 1, 13},   {40, 1, 9, 1},
      {1, 1, 6, 4},     {300, 20, 1, 1},  {23, 17, 23, 40}, {600, 2, 601, 2},
  };
  for (const Case& c : cases) {
    for (std::int32_t sign : {1, -1}) {
      SCOPED_TRACE(::testing::Message()
                   << c.sw << "x" << c.sh * sign << " -> " << c.dw << "x" << c.dh);
      const DibImage source = testing::RandomPicture(rng, c.sw, c.sh * sign);
      const DibImage out = Lanczos(source, c.dw, c.dh);
      int worst = 0;
      for (int channel = 0; channel < 3; ++channel) {
        const std::vector<int> expected = ReferenceChannel(source, channel, c.dw, c.dh);
        for (std::int32_t y = 0; y < c.dh; ++y) {
          for (std::int32_t x = 0; x < c.dw; ++x) {
            const int got = out.LineFromTop(y)[3 * x + channel];
            worst = std::max(worst, std::abs(got - expected[y * c.dw + x]));
          }
        }
      }
      // Fixed-point weights and one rounded line between the passes: at most one step off.
      EXPECT_LE(worst, 1);
    }
  }
}

TEST(Lanczos3Resample, FlatPicturesStayExactlyFlat) {
  const std::pair<std::int32_t, std::int32_t> sizes[][2] = {
      {{4000, 3}, {1, 1}},   // a reduction to one pixel
      {{1, 1}, {57, 31}},    // one pixel enlarged
      {{1, 50}, {1, 7}},     // one pixel wide
      {{33, 21}, {250, 9}},  // enlarged one way, reduced the other
      {{301, 211}, {113, 79}},
  };
  for (std::uint32_t colour : {0x000000u, 0xFFFFFFu, 0x3C7FC8u}) {
    for (const auto& pair : sizes) {
      const auto [sw, sh] = pair[0];
      const auto [dw, dh] = pair[1];
      const DibImage out = Lanczos(Flat(sw, sh, colour), dw, dh);
      for (std::int32_t y = 0; y < dh; ++y) {
        for (std::int32_t x = 0; x < dw; ++x) {
          ASSERT_EQ(testing::Pixel24(out, x, y), colour)
              << sw << "x" << sh << " -> " << dw << "x" << dh << " at " << x << "," << y;
        }
      }
    }
  }
}

// What the method is for: stripes finer than the new pixels become their average, where sampling
// methods pick single stripes and draw bands that are not in the picture.
TEST(Lanczos3Resample, StripesFinerThanTheOutputBecomeTheirAverage) {
  DibImage stripes = MakeDib(300, 40, 24, 0);
  for (std::int32_t y = 0; y < 40; ++y) {
    for (std::int32_t x = 0; x < 300; ++x) {
      testing::SetPixel24(stripes, x, y, x % 2 == 0 ? 0xFFFFFFu : 0u);
    }
  }
  for (std::int32_t width : {75, 111, 150}) {
    const DibImage out = Lanczos(stripes, width, 10);
    for (std::int32_t x = 3; x < width - 3; ++x) {
      const int value = out.LineFromTop(5)[3 * x];
      ASSERT_NEAR(value, 128, 3) << width << " columns, at " << x;
    }
    // Nearest neighbour on the same stripes, for contrast: it draws them black, white or in bands.
    DibImage nearest = MakeDib(width, 10, 24, 0);
    ASSERT_EQ(ResampleDib(stripes.Info(), stripes.pixels.data(), nearest.Info(),
                          nearest.pixels.data(), kResampleNearest, NoProgress, 0),
              1);
    int farthest = 0;
    for (std::int32_t x = 3; x < width - 3; ++x) {
      farthest = std::max(farthest, std::abs(nearest.LineFromTop(5)[3 * x] - 128));
    }
    EXPECT_GT(farthest, 100) << width << " columns";
  }
}

// However strong the reduction, every source pixel has its say: thousands of pixels into one give
// their average, not the pixel in the middle.
TEST(Lanczos3Resample, ThousandsOfPixelsIntoOneGiveTheirAverage) {
  for (std::int32_t width : {4000, 100000}) {
    DibImage halves = MakeDib(width, 1, 24, 0);
    DibImage stripes = MakeDib(width, 1, 24, 0);
    for (std::int32_t x = 0; x < width; ++x) {
      testing::SetPixel24(halves, x, 0, x < width / 2 ? 0u : 0xFFFFFFu);
      testing::SetPixel24(stripes, x, 0, x % 2 == 0 ? 0u : 0xFFFFFFu);
    }
    for (const DibImage* source : {&halves, &stripes}) {
      const DibImage out = Lanczos(*source, 1, 1);
      EXPECT_NEAR(out.LineFromTop(0)[0], 128, 2)
          << width << (source == &halves ? " halves" : " stripes");
    }
  }
}

// Rows are independent: any split between threads, in any number, gives the same bytes, also
// where a thread's rows begin inside another's window.
TEST(Lanczos3Resample, SameBytesOnOneAndSeveralThreads) {
  std::mt19937 rng(37);
  const DibImage source = testing::RandomPicture(rng, 211, -173);
  for (auto [w, h] : {std::pair{53, 44}, std::pair{430, 350}, std::pair{211, 17}}) {
    const DibImage alone = Lanczos(source, w, h, 1);
    for (int threads : {2, 3, 7}) {
      const DibImage shared = Lanczos(source, w, h, threads);
      EXPECT_TRUE(std::equal(alone.pixels.data(), alone.pixels.data() + alone.pixels.size(),
                             shared.pixels.data()))
          << w << "x" << h << " on " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace zel
