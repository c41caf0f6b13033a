/*
 * Checks ResampleDib, its tuned variant and the two line-streaming entry points byte for byte,
 * against each other and against ReferenceResample. Destination buffers are pre-filled with a
 * marker plus one spare byte, so fill bytes that were never written and writes past the end both
 * show. ProgressLog records every progress call, and its scripted answers stop runs. Small gray
 * pictures with hand-computed bytes cover rounding and limiting. Random pictures cover row order,
 * thread counts, strip widths, batch sizes and band widths.
 */
#include "imageproc/resample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "imageproc/resample_internal.h"
#include "imageproc/resample_turned.h"
#include "imageproc/transform.h"
#include "imageproc/working_memory.h"
#include "tests/imageproc/picture_helpers.h"
#include "tests/imageproc/resample_reference.h"

namespace zel {
namespace {

using testing::ProgressLog;
using testing::RandomPicture;
using Call = ProgressLog::Call;

// Any byte that still holds this value after a run is taken as not written.
constexpr std::uint8_t kUntouched = 0xA5;
// All four methods; the parameterised suite at the end runs only the first three.
constexpr int kMethods[] = {kResampleNearest, kResampleBilinear, kResampleCubic, kResampleLanczos3};

BitmapInfoHeader Header24(std::int32_t width, std::int32_t height) {
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = 24;
  return h;
}

// A destination buffer, filled with a marker so that bytes the engine leaves alone show.
std::vector<std::uint8_t> DestBuffer(std::int32_t width, std::int32_t height) {
  // The one byte past the last row catches writes beyond the picture. For width 7, the 21 pixel
  // bytes take 24 per row, as the equal-size test indexes them. Height 0 leaves just that one
  // byte.
  return std::vector<std::uint8_t>(DibRowBytes(width, 24) * height + 1, kUntouched);
}

// EXPECT rather than ASSERT, so a refused run still hands back the buffer, marker bytes and all,
// and the calling test goes on.
std::vector<std::uint8_t> Resample(const DibImage& source, std::int32_t width, std::int32_t height,
                                   int method) {
  std::vector<std::uint8_t> out = DestBuffer(width, height);
  EXPECT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(width, height), out.data(),
                        method, NoProgress, 0),
            1);
  return out;
}

std::vector<std::uint8_t> Reference(const DibImage& source, std::int32_t width, std::int32_t height,
                                    int method) {
  std::vector<std::uint8_t> out = DestBuffer(width, height);
  EXPECT_EQ(testing::ReferenceResample(source.Info(), source.pixels.data(), Header24(width, height),
                                       out.data(), method, NoProgress, 0),
            1);
  return out;
}

// One byte of a destination row (the destination is always stored upward).
std::uint8_t At(const std::vector<std::uint8_t>& dest, std::int32_t width, std::int32_t row,
                std::int32_t column, int channel) {
  // Row 0 is the lowest line, because the destination header always has a positive height.
  return dest[row * DibRowBytes(width, 24) + 3 * column + channel];
}

// Lines are listed top first and stored upward. Each value v becomes equal blue, green and red
// bytes through v * 0x010101. Every line is taken to be as long as the first.
DibImage Gray(std::initializer_list<std::initializer_list<int>> linesFromTop) {
  const auto height = static_cast<std::int32_t>(linesFromTop.size());
  const auto width = static_cast<std::int32_t>(linesFromTop.begin()->size());
  DibImage image = MakeDib(width, height, 24, 0);
  std::uint32_t y = 0;
  for (const auto& line : linesFromTop) {
    std::uint32_t x = 0;
    for (int v : line) testing::SetPixel24(image, x++, y, v * 0x010101u);
    ++y;
  }
  return image;
}

// Here y counts from the lowest line whatever the stored row order. Out-of-range coordinates clamp
// to the nearest edge: (-5, -1) reads column 0 of the lowest line, and (7, 9) reads column 2 of
// the top line.
TEST(FetchClampedPixel, RepeatsTheEdgesAndCountsLinesFromTheBottom) {
  std::mt19937 rng(1);
  for (std::int32_t sign : {1, -1}) {
    const DibImage image = RandomPicture(rng, 3, 2 * sign);
    const bool downward = sign < 0;
    auto fetch = [&](int x, int y) {
      const BgrPixel p =
          FetchClampedPixel(image.pixels.data(), x, y, image.RowBytes(), 2, 3, downward);
      // Packed like Pixel24, blue lowest, so the two can be compared directly.
      return static_cast<std::uint32_t>(p.blue | p.green << 8 | p.red << 16);
    };
    // y = 0 is the lowest line, which is line 1 from the top.
    EXPECT_EQ(fetch(0, 0), testing::Pixel24(image, 0, 1));
    EXPECT_EQ(fetch(2, 1), testing::Pixel24(image, 2, 0));
    EXPECT_EQ(fetch(-5, -1), testing::Pixel24(image, 0, 1));
    EXPECT_EQ(fetch(7, 9), testing::Pixel24(image, 2, 0));
    EXPECT_EQ(fetch(1, 4), testing::Pixel24(image, 1, 0));
  }
}

// At scale 1 every position lands on a sample with zero fraction, and the cubic curve at t = 0
// returns its tap. Each method must therefore copy the source. For the downward source this means
// the lines come out in reversed storage order.
TEST(ResampleDib, EqualSizesReproduceTheSourceForEveryMethod) {
  std::mt19937 rng(2);
  for (std::int32_t sign : {1, -1}) {
    const DibImage source = RandomPicture(rng, 7, 5 * sign);
    for (int method : kMethods) {
      const auto out = Resample(source, 7, 5, method);
      for (std::int32_t row = 0; row < 5; ++row) {
        // Destination row 0 is the lowest line, the source's line 4 from the top.
        const std::uint8_t* expected = source.LineFromTop(4 - row);
        for (int k = 0; k < 21; ++k) {
          ASSERT_EQ(out[row * 24 + k], expected[k]) << "method " << method << " row " << row;
        }
        // Bytes 21 to 23 are the row's fill; they must still hold the marker.
        EXPECT_EQ(out[row * 24 + 21], kUntouched) << "fill bytes are never written";
      }
    }
  }
}

// With scale 2, nearest reads columns 1 and 3. Bilinear sits at u = 0.5 and u = 2.5 and averages
// the pairs: (10 + 20) / 2 and (100 + 201) / 2.
TEST(ResampleDib, HalvingARowOfFourPixels) {
  const DibImage source = Gray({{10, 20, 100, 201}});
  const auto nearest = Resample(source, 2, 1, kResampleNearest);
  EXPECT_EQ(At(nearest, 2, 0, 0, 0), 20);
  EXPECT_EQ(At(nearest, 2, 0, 1, 0), 201);
  const auto bilinear = Resample(source, 2, 1, kResampleBilinear);
  EXPECT_EQ(At(bilinear, 2, 0, 0, 0), 15);
  EXPECT_EQ(At(bilinear, 2, 0, 1, 1), 151);  // 150.5 is stored rounded up
}

// The output column's position u = -0.25 truncates to x0 = 0. The weights are therefore 1.25 and
// -0.25 on samples 0 and 1, rather than a clamp.
TEST(ResampleDib, BilinearExtrapolationAtTheLeftEdgeIsLimited) {
  // Doubling: the first column uses fx = -0.25, 1.25 * S(0) - 0.25 * S(1).
  const auto bright = Resample(Gray({{255, 0}}), 4, 1, kResampleBilinear);
  EXPECT_EQ(At(bright, 4, 0, 0, 0), 255);  // 318.75, not a wrapped byte
  const auto dark = Resample(Gray({{0, 255}}), 4, 1, kResampleBilinear);
  EXPECT_EQ(At(dark, 4, 0, 0, 0), 0);  // -63.75
  const auto mid = Resample(Gray({{200, 100}}), 4, 1, kResampleBilinear);
  // 1.25 * 200 - 0.25 * 100 = 225, inside the range, so it is stored unchanged.
  EXPECT_EQ(At(mid, 4, 0, 0, 0), 225);
}

// SetPixel24 stores 0x3C7FC8 as the bytes C8, 7F, 3C, blue first, which is what each output pixel
// is checked against. The sizes enlarge, shrink to 2 by 2, and squeeze to a single column of 9.
TEST(ResampleDib, UniformPicturesStayUniform) {
  DibImage source = MakeDib(5, 3, 24, 0);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) testing::SetPixel24(source, x, y, 0x3C7FC8);
  }
  for (int method : kMethods) {
    for (auto [w, h] : {std::pair{13, 7}, std::pair{2, 2}, std::pair{1, 9}}) {
      const auto out = Resample(source, w, h, method);
      for (std::int32_t row = 0; row < h; ++row) {
        for (std::int32_t column = 0; column < w; ++column) {
          ASSERT_EQ(At(out, w, row, column, 0), 0xC8);
          ASSERT_EQ(At(out, w, row, column, 1), 0x7F);
          ASSERT_EQ(At(out, w, row, column, 2), 0x3C);
        }
      }
    }
  }
}

// A hard edge under cubic convolution overshoots on the bright side and undershoots on the dark
// side; both are limited, in the horizontal and in the vertical pass, instead of wrapping.
TEST(ResampleDib, CubicOvershootIsLimitedInBothPasses) {
  const DibImage across = Gray({{0, 0, 255, 255}, {0, 0, 255, 255}});
  const DibImage upDown = Gray({{255, 255}, {255, 255}, {0, 0}, {0, 0}});
  const auto horizontal = Resample(across, 11, 2, kResampleCubic);
  const auto vertical = Resample(upDown, 2, 11, kResampleCubic);
  for (int k = 0; k < 11; ++k) {
    const int h = At(horizontal, 11, 0, k, 0);
    const int v = At(vertical, 2, k, 0, 0);  // from the lowest line (dark) up
    if (k > 0) {
      EXPECT_GE(h, At(horizontal, 11, 0, k - 1, 0)) << "a wrapped value breaks the ramp at " << k;
      EXPECT_GE(v, At(vertical, 2, k - 1, 0, 0)) << "a wrapped value breaks the ramp at " << k;
    }
  }
  // The ends must reach the extremes exactly, not sit just inside them.
  EXPECT_EQ(At(horizontal, 11, 0, 0, 0), 0);
  EXPECT_EQ(At(horizontal, 11, 0, 10, 0), 255);
  EXPECT_EQ(At(vertical, 2, 0, 0, 0), 0);
  EXPECT_EQ(At(vertical, 2, 10, 0, 0), 255);

  // Where one line's horizontal pass overshoots or undershoots and the vertical pass then weighs
  // it, the limit of the first pass shows in the stored byte.
  const DibImage corner = Gray({{0, 0, 0, 0},
                                {0, 0, 0, 0},
                                {0, 0, 255, 255},
                                {0, 0, 255, 255},
                                {90, 200, 255, 255},
                                {90, 200, 255, 255}});
  const auto both = Resample(corner, 8, 12, kResampleCubic);
  EXPECT_EQ(At(both, 8, 4, 2, 0), 41);   // 14 if the line value -35.86 were not limited to 0
  EXPECT_EQ(At(both, 8, 7, 5, 0), 191);  // 218 if the line value 290.86 were not limited to 255
  // Whole buffers are compared, fill bytes and the spare byte included.
  EXPECT_EQ(both, Reference(corner, 8, 12, kResampleCubic));
}

// OtherRowOrder stores the same lines downward. Since the destination is always upward, every
// method and size must produce identical bytes.
TEST(ResampleDib, DownwardSourceGivesTheSameBytesAsItsUpwardTwin) {
  std::mt19937 rng(3);
  const DibImage upward = RandomPicture(rng, 9, 6);
  const DibImage downward = testing::OtherRowOrder(upward);
  ASSERT_TRUE(downward.IsTopDown());
  for (int method : kMethods) {
    for (auto [w, h] : {std::pair{4, 13}, std::pair{17, 3}, std::pair{9, 6}}) {
      EXPECT_EQ(Resample(upward, w, h, method), Resample(downward, w, h, method))
          << "method " << method << " to " << w << "x" << h;
    }
  }
}

// For 40 rows, 20 * i / 40 = i / 2 changes at every even i, giving 0, 2, ..., 38 and then 40: 21
// calls. For 5 rows, 20 * i / 5 = 4i changes at every row.
TEST(ResampleDib, ProgressComesInTwentyBucketsWithAFinalReport) {
  std::mt19937 rng(4);
  const DibImage source = RandomPicture(rng, 3, 3);
  {
    ProgressLog log;
    auto out = DestBuffer(2, 40);
    ASSERT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(2, 40), out.data(),
                          kResampleCubic, ProgressLog::Record, log.data()),
              1);
    std::vector<Call> expected{{0, 40}};
    for (int i = 2; i < 40; i += 2) expected.push_back({i, 40});
    expected.push_back({40, 40});
    EXPECT_EQ(log.calls, expected);
  }
  {
    ProgressLog log;
    auto out = DestBuffer(2, 5);
    ASSERT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(2, 5), out.data(),
                          kResampleNearest, ProgressLog::Record, log.data()),
              1);
    EXPECT_EQ(log.calls, (std::vector<Call>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
  }
}

// Height 0: the row loop never runs, yet the opening and closing reports both come, as (0, 0). The
// single-byte buffer is never written.
TEST(ResampleDib, EmptyDestinationsOnlyReport) {
  std::mt19937 rng(5);
  const DibImage source = RandomPicture(rng, 3, 3);
  ProgressLog log;
  std::uint8_t untouched = kUntouched;
  EXPECT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(4, 0), &untouched,
                        kResampleBilinear, ProgressLog::Record, log.data()),
            1);
  EXPECT_EQ(log.calls, (std::vector<Call>{{0, 0}, {0, 0}}));
  EXPECT_EQ(untouched, kUntouched);

  // Width 0: rows of no pixels, reported as usual.
  ProgressLog narrow;
  EXPECT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(0, 3), &untouched,
                        kResampleCubic, ProgressLog::Record, narrow.data()),
            1);
  // For 3 rows, 20 * i / 3 gives 0, 6 and 13, so rows 1 and 2 are reported between 0 and 3.
  EXPECT_EQ(narrow.calls, (std::vector<Call>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(untouched, kUntouched);
}

// A stop must leave exactly the rows finished before it, for one thread and for three, and the
// closing (40, 40) report still follows.
TEST(ResampleDib, StopsOnlyOnExactlyOneAndStillReportsTheEnd) {
  std::mt19937 rng(6);
  const DibImage source = RandomPicture(rng, 5, 5);
  const std::uint64_t row = DibRowBytes(3, 24);
  for (int method : kMethods) {
    const auto full = Resample(source, 3, 40, method);
    for (int threads : {1, 3}) {
      // Stop at the first intermediate report, before row 2 of 40, then at the second.
      for (auto [answers, done] :
           {std::pair{std::vector<int>{0, 1}, 2}, std::pair{std::vector<int>{0, 0, 1}, 4}}) {
        ProgressLog log;
        log.answers = answers;
        auto out = DestBuffer(3, 40);
        detail::ResampleTuning tuning;
        tuning.threads = threads;
        EXPECT_EQ(
            detail::ResampleDibTuned(source.Info(), source.pixels.data(), Header24(3, 40),
                                     out.data(), method, ProgressLog::Record, log.data(), tuning),
            1);
        std::vector<Call> expected{{0, 40}};
        for (int r = 2; r <= done; r += 2) expected.push_back({r, 40});
        expected.push_back({40, 40});
        EXPECT_EQ(log.calls, expected) << threads << " threads";
        // The finished rows match a full run byte for byte, and everything after them keeps the
        // marker.
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + done * row, full.begin()));
        EXPECT_TRUE(std::all_of(out.begin() + done * row, out.end(),
                                [](std::uint8_t b) { return b == kUntouched; }))
            << threads << " threads";
      }
    }

    ProgressLog goOn;
    // Thirty answers of 2 cover all 21 calls; only exactly 1 stops a run.
    goOn.answers.assign(30, 2);
    auto out2 = DestBuffer(3, 40);
    ASSERT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(3, 40), out2.data(), method,
                          ProgressLog::Record, goOn.data()),
              1);
    EXPECT_EQ(goOn.calls.size(), 21u);
    EXPECT_EQ(out2, full) << "an answer of 2 does not stop the run";
  }
}

// Each case changes one thing in a valid 4 by 4 setup. The source pointer only covers 4 by 4
// pixels, so the call must refuse before reading. It must return 0 with no report and no byte
// written.
TEST(ResampleDib, RefusesWhatItCannotReadWithoutAnyReport) {
  std::mt19937 rng(7);
  const DibImage source = RandomPicture(rng, 4, 4);
  struct Case {
    const char* what;
    std::uint16_t sourceBits, destBits;
    std::int32_t sourceWidth, sourceHeight, destWidth, destHeight;
    int method;
  } cases[] = {
      {"8-bit source", 8, 24, 4, 4, 2, 2, kResampleCubic},
      {"32-bit source", 32, 24, 4, 4, 2, 2, kResampleBilinear},
      {"8-bit destination", 24, 8, 4, 4, 2, 2, kResampleNearest},
      {"32-bit destination", 24, 32, 4, 4, 2, 2, kResampleNearest},
      {"downward destination", 24, 24, 4, 4, 2, -2, kResampleNearest},
      {"negative destination width", 24, 24, 4, 4, -2, 2, kResampleNearest},
      {"empty source", 24, 24, 0, 4, 2, 2, kResampleCubic},
      {"source without lines", 24, 24, 4, 0, 2, 2, kResampleCubic},
      {"unknown method", 24, 24, 4, 4, 2, 2, 4},
      {"negative method", 24, 24, 4, 4, 2, 2, -1},
      {"source rows past 4 GiB", 24, 24, INT32_MAX, 1, 2, 2, kResampleCubic},
  };
  for (const Case& c : cases) {
    BitmapInfoHeader in = Header24(c.sourceWidth, c.sourceHeight);
    in.biBitCount = c.sourceBits;
    BitmapInfoHeader out = Header24(c.destWidth, c.destHeight);
    out.biBitCount = c.destBits;
    ProgressLog log;
    std::vector<std::uint8_t> dest(64, kUntouched);
    EXPECT_EQ(ResampleDib(in, source.pixels.data(), out, dest.data(), c.method, ProgressLog::Record,
                          log.data()),
              0)
        << c.what;
    EXPECT_TRUE(log.calls.empty()) << c.what;
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](auto b) { return b == kUntouched; }))
        << c.what;
  }
}

// Without its working memory the engine writes nothing: a caller that looks at the result does
// not take an untouched buffer for a picture.
TEST(ResampleDib, WorkingMemoryThatCannotBeHadIsAFailure) {
  std::mt19937 rng(11);
  const DibImage source = RandomPicture(rng, 4, 4);
  // Held for the whole loop; every run inside its lifetime is expected to fail.
  const detail::WorkingMemoryRefusal noMemory;
  for (int method : kMethods) {
    ProgressLog log;
    std::vector<std::uint8_t> dest(64, kUntouched);
    EXPECT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(2, 2), dest.data(), method,
                          ProgressLog::Record, log.data()),
              0)
        << method;
    EXPECT_TRUE(log.calls.empty()) << method;
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](auto b) { return b == kUntouched; }))
        << method;
  }
}

// The run must not call through a null pointer and must give the same bytes as one with
// NoProgress.
TEST(ResampleDib, NullCallbackActsAsNoProgress) {
  std::mt19937 rng(8);
  const DibImage source = RandomPicture(rng, 4, 4);
  auto out = DestBuffer(6, 30);
  EXPECT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(6, 30), out.data(),
                        kResampleCubic, nullptr, 0),
            1);
  EXPECT_EQ(out, Resample(source, 6, 30, kResampleCubic));
}

// Large destinations are shared out to several threads; reports and bytes stay those of one.
TEST(ResampleDib, LargePicturesComeOutTheSameOnSeveralThreads) {
  std::mt19937 rng(9);
  const DibImage source = RandomPicture(rng, 37, -29);
  const std::int32_t w = 640, h = 480;
  // Guards the premise: this size must be large enough for the default call to split the work
  // across threads.
  ASSERT_GE(std::int64_t{w} * h, detail::kThreadedPixels);
  for (int method : kMethods) {
    ProgressLog shared, alone;
    auto out = DestBuffer(w, h);
    ASSERT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(w, h), out.data(), method,
                          ProgressLog::Record, shared.data()),
              1);
    detail::ResampleTuning oneThread;
    oneThread.threads = 1;
    auto single = DestBuffer(w, h);
    ASSERT_EQ(
        detail::ResampleDibTuned(source.Info(), source.pixels.data(), Header24(w, h), single.data(),
                                 method, ProgressLog::Record, alone.data(), oneThread),
        1);
    EXPECT_EQ(out, single) << "method " << method;
    // Threaded runs must report the same 21 calls, in the same order, as a single thread.
    EXPECT_EQ(shared.calls, alone.calls);
    EXPECT_EQ(shared.calls.size(), 21u);
  }
}

// ---- Lines in, rows out ------------------------------------------------------------------------

// A picture fed a line at a time, top line or lowest line first, and the rows that come out,
// each stored where ResampleDib would have put it.
struct Streamed {
  // kDone until the streaming call returns.
  StreamResult result;
  std::vector<std::uint8_t> dest;
  // Counts every call to next, including one that was made to fail.
  std::int32_t linesFed = 0;
};

Streamed Stream(const DibImage& source, std::int32_t width, std::int32_t height, int method,
                bool topFirst, const detail::ResampleTuning& tuning = {},
                ProgressCallback progress = NoProgress, std::intptr_t userData = 0,
                std::int32_t failAtLine = -1, std::int32_t failAtRow = -1) {
  Streamed streamed{StreamResult::kDone, DestBuffer(width, height)};
  const std::uint32_t lines = source.AbsHeight();
  const std::uint64_t rowBytes = DibRowBytes(width, 24);
  std::int32_t rows = 0;
  LineStream stream;
  stream.width = source.Width();
  stream.height = static_cast<std::int32_t>(lines);
  stream.topFirst = topFirst;
  // Hands out source lines in feeding order. When top first, line k is the k-th from the top;
  // otherwise it is the k-th from the bottom.
  stream.next = [&](std::uint8_t* line) {
    const std::int32_t k = streamed.linesFed++;
    // The chosen call reports a failed source; the default of -1 never matches.
    if (k == failAtLine) return false;
    EXPECT_LT(k, static_cast<std::int32_t>(lines));
    // Only the 3 * width pixel bytes are copied; the line buffer's fill is left alone.
    std::memcpy(line, source.LineFromTop(topFirst ? k : lines - 1 - k), 3 * source.Width());
    return true;
  };
  stream.put = [&](const std::uint8_t* row) {
    const std::int32_t k = rows++;
    if (k == failAtRow) return false;
    // Maps the k-th row handed to put to its upward position. When top first, row k lands height -
    // 1 - k rows from the bottom.
    const std::int32_t stored = topFirst ? height - 1 - k : k;
    std::memcpy(streamed.dest.data() + stored * rowBytes, row, 3 * width);
    return true;
  };
  streamed.result =
      detail::ResampleLinesTuned(stream, width, height, method, progress, userData, tuning);
  return streamed;
}

TEST(ResampleLines, GivesTheBytesOfTheWholePictureInEitherOrder) {
  std::mt19937 rng(31);
  struct Case {
    std::int32_t sw, sh, dw, dh;
  } cases[] = {{97, 61, 211, 139}, {211, 139, 97, 61}, {160, 120, 80, 60}, {300, 7, 7, 250},
               {1, 1, 13, 9},      {45, 333, 9, 17},   {33, 40, 33, 41},   {640, 480, 37, 3}};
  for (const Case& c : cases) {
    const DibImage source = RandomPicture(rng, c.sw, c.sh);
    for (int method : kMethods) {
      const auto expected = Resample(source, c.dw, c.dh, method);
      for (bool topFirst : {true, false}) {
        for (std::int32_t batchRows : {1, 3, detail::kStreamBatchRows}) {
          detail::ResampleTuning tuning;
          tuning.batchRows = batchRows;
          // Odd batch sizes run on two threads and even ones on one, so both paths meet every
          // batch size.
          tuning.threads = 1 + batchRows % 2;
          const Streamed streamed = Stream(source, c.dw, c.dh, method, topFirst, tuning);
          ASSERT_EQ(streamed.result, StreamResult::kDone);
          ASSERT_EQ(streamed.dest, expected)
              << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " method " << method
              << (topFirst ? " top first" : " lowest first") << " in batches of " << batchRows;
          // No line is requested twice or beyond the source.
          EXPECT_LE(streamed.linesFed, c.sh);
        }
      }
    }
  }
}

TEST(ResampleLines, ReportsAndStopsAsTheWholePictureDoes) {
  std::mt19937 rng(32);
  const DibImage source = RandomPicture(rng, 30, 200);
  for (bool topFirst : {true, false}) {
    ProgressLog whole, lines;
    // The fifth call, the report for row 8 of 40, stops both runs.
    whole.answers = lines.answers = {0, 0, 0, 0, 1};
    auto out = DestBuffer(20, 40);
    // The whole-picture call still returns 1 after a stop, while the line version says kStopped.
    ASSERT_EQ(ResampleDib(source.Info(), source.pixels.data(), Header24(20, 40), out.data(),
                          kResampleCubic, ProgressLog::Record, whole.data()),
              1);
    const Streamed streamed =
        Stream(source, 20, 40, kResampleCubic, topFirst, {}, ProgressLog::Record, lines.data());
    EXPECT_EQ(streamed.result, StreamResult::kStopped);
    EXPECT_EQ(lines.calls, whole.calls);
    // Only the lines the rows before the stop needed were read.
    EXPECT_LT(streamed.linesFed, 200);
  }
}

TEST(ResampleLines, SaysWhichSideFailed) {
  std::mt19937 rng(33);
  const DibImage source = RandomPicture(rng, 12, 50);
  // The 21st line fails, and separately the 6th row handed to put fails.
  EXPECT_EQ(Stream(source, 6, 25, kResampleBilinear, true, {}, NoProgress, 0, 20).result,
            StreamResult::kSourceFailed);
  EXPECT_EQ(Stream(source, 6, 25, kResampleBilinear, true, {}, NoProgress, 0, -1, 5).result,
            StreamResult::kSinkFailed);
  {
    detail::WorkingMemoryRefusal noMemory;
    EXPECT_EQ(Stream(source, 6, 25, kResampleLanczos3, true).result, StreamResult::kNoMemory);
  }
  // Width 0 is refused here, though ResampleDib accepts it.
  EXPECT_EQ(Stream(source, 0, 25, kResampleCubic, true).result, StreamResult::kRefused);
  EXPECT_EQ(Stream(source, 6, 25, 7, true).result, StreamResult::kRefused);
}

// ---- Lines in, turned a quarter --------------------------------------------------------------

Streamed StreamTurned(const DibImage& source, int code, std::int32_t width, std::int32_t height,
                      int method, const detail::ResampleTuning& tuning = {},
                      ProgressCallback progress = NoProgress, std::intptr_t userData = 0,
                      std::int32_t failAtLine = -1) {
  // Lines go in top first, and the result is written straight into dest rather than through put.
  Streamed streamed{StreamResult::kDone, DestBuffer(width, height)};
  const std::int32_t lines = static_cast<std::int32_t>(source.AbsHeight());
  LineStream stream;
  stream.width = source.Width();
  stream.height = lines;
  stream.next = [&](std::uint8_t* line) {
    const std::int32_t k = streamed.linesFed++;
    if (k == failAtLine) return false;
    EXPECT_LT(k, lines);
    std::memcpy(line, source.LineFromTop(k), 3 * source.Width());
    return true;
  };
  streamed.result = detail::ResampleTurnedLinesTuned(
      stream, code, width, height, streamed.dest.data(), method, progress, userData, tuning);
  return streamed;
}

DibImage Turned(const DibImage& source, int code) {
  // Keeps the source's signed height, so the copied pixel buffer has the same layout before being
  // turned in place.
  DibImage turned = MakeDib(source.Width(), source.Info().biHeight, 24, 0);
  std::memcpy(turned.pixels.data(), source.pixels.data(), source.pixels.size());
  EXPECT_EQ(ApplyTransformCode(turned, code), 1);
  return turned;
}

TEST(ResampleTurnedLines, GivesTheBytesOfTheTurnedWholePicture) {
  std::mt19937 rng(34);
  struct Case {
    // Sides swap under a quarter turn: 97 by 61 turns into 61 by 97 and is then resampled to 139
    // by 211.
    std::int32_t sw, sh, dw, dh;  // dw x dh is the size of the turned picture's output
  } cases[] = {{97, 61, 139, 211}, {211, 139, 61, 97}, {160, 120, 60, 80}, {300, 7, 250, 7},
               {1, 1, 13, 9},      {45, 333, 9, 17},   {33, 40, 41, 33},   {640, 480, 3, 37}};
  for (const Case& c : cases) {
    const DibImage source = RandomPicture(rng, c.sw, c.sh);
    for (int code : {kTransformClockwise, kTransformCounterClockwise, kTransformTranspose,
                     kTransformTransverse}) {
      const DibImage turned = Turned(source, code);
      for (int method : kMethods) {
        const auto expected = Resample(turned, c.dw, c.dh, method);
        for (std::int32_t bandColumns : {1, 3, detail::kTurnedBandColumns}) {
          detail::ResampleTuning tuning;
          tuning.bandColumns = bandColumns;
          // As with batches, odd band widths run on two threads and even ones on one.
          tuning.threads = 1 + bandColumns % 2;
          const Streamed streamed = StreamTurned(source, code, c.dw, c.dh, method, tuning);
          ASSERT_EQ(streamed.result, StreamResult::kDone);
          ASSERT_EQ(streamed.dest, expected)
              << c.sw << "x" << c.sh << " code " << code << " to " << c.dw << "x" << c.dh
              << " method " << method << " in bands of " << bandColumns;
          EXPECT_LE(streamed.linesFed, c.sh);
        }
      }
    }
  }
}

TEST(ResampleTurnedLines, StopsBetweenBandsAndSaysWhatFailed) {
  std::mt19937 rng(35);
  const DibImage source = RandomPicture(rng, 40, 300);
  detail::ResampleTuning narrow;
  narrow.bandColumns = 5;
  ProgressLog log;
  // The fourth report answers 1 and stops the run between bands.
  log.answers = {0, 0, 0, 1};
  const Streamed stopped = StreamTurned(source, kTransformClockwise, 150, 20, kResampleCubic,
                                        narrow, ProgressLog::Record, log.data());
  EXPECT_EQ(stopped.result, StreamResult::kStopped);
  EXPECT_LT(stopped.linesFed, 300);
  // The last report is (30, 30): the total matches 150 output columns in bands of 5, and the
  // closing report still follows the stop.
  EXPECT_EQ(log.calls.back(), (Call{30, 30}));

  // The 101st line fails.
  EXPECT_EQ(StreamTurned(source, kTransformTranspose, 150, 20, kResampleBilinear, narrow,
                         NoProgress, 0, 100)
                .result,
            StreamResult::kSourceFailed);
  {
    detail::WorkingMemoryRefusal noMemory;
    EXPECT_EQ(StreamTurned(source, kTransformTransverse, 150, 20, kResampleLanczos3).result,
              StreamResult::kNoMemory);
  }
  for (int code : {0, 2, 5, 7, 9}) {  // turned no quarter, or no code
    EXPECT_EQ(StreamTurned(source, code, 150, 20, kResampleCubic).result, StreamResult::kRefused);
  }
  // Width 0 is refused.
  EXPECT_EQ(StreamTurned(source, kTransformClockwise, 0, 20, kResampleCubic).result,
            StreamResult::kRefused);
}

// The engine against the per-pixel formulas: random pictures, random sizes from 1 pixel up,
// enlarging and shrinking on either axis, both row orders.
class EngineMatchesReference : public ::testing::TestWithParam<int> {};

TEST_P(EngineMatchesReference, OnHundredsOfRandomSizePairs) {
  const int method = GetParam();
  // The seed depends on the method, so each method sees its own sizes while every run repeats
  // exactly.
  std::mt19937 rng(100 + method);
  auto side = [&](int most) {
    // Sides of 1 and 2 pixels are frequent: they are where clamping does all the work.
    const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
    if (pick == 0) return 1;
    if (pick == 1) return 2;
    return std::uniform_int_distribution<int>(1, most)(rng);
  };
  // Odd n stores the source downward. Even n also runs the tuned call on 1 to 3 threads, and every
  // fourth n adds strips of 1 to 7 columns.
  for (int n = 0; n < 400; ++n) {
    const int sw = side(33), sh = side(33), dw = side(47), dh = side(47);
    const bool downward = n % 2 == 1;
    const DibImage source = RandomPicture(rng, sw, downward ? -sh : sh);
    const auto expected = Reference(source, dw, dh, method);
    ASSERT_EQ(Resample(source, dw, dh, method), expected)
        << sw << "x" << sh << (downward ? " downward" : " upward") << " to " << dw << "x" << dh;
    if (n % 2 == 0) {
      // The paths that wide pictures (strips) and large ones (threads) take.
      detail::ResampleTuning tuning;
      tuning.threads = 1 + n % 3;
      if (n % 4 == 0) tuning.stripColumns = std::uniform_int_distribution<int>(1, 7)(rng);
      auto out = DestBuffer(dw, dh);
      ASSERT_EQ(detail::ResampleDibTuned(source.Info(), source.pixels.data(), Header24(dw, dh),
                                         out.data(), method, NoProgress, 0, tuning),
                1);
      ASSERT_EQ(out, expected) << sw << "x" << sh << " to " << dw << "x" << dh << " in strips of "
                               << tuning.stripColumns << " on " << tuning.threads << " threads";
    }
  }
}

TEST_P(EngineMatchesReference, OnLargerPicturesWithNonIntegerScales) {
  const int method = GetParam();
  std::mt19937 rng(200 + method);
  // Scales such as 211/97 and 139/61 are not whole numbers. The 1 by 1 source makes every tap
  // clamp to the same pixel.
  const std::pair<int, int> pairs[][2] = {
      {{97, 61}, {211, 139}}, {{211, 139}, {97, 61}}, {{160, 120}, {80, 60}},
      {{64, 48}, {128, 96}},  {{300, 3}, {7, 250}},   {{1, 1}, {120, 90}},
  };
  for (const auto& pair : pairs) {
    const auto [sw, sh] = pair[0];
    const auto [dw, dh] = pair[1];
    const DibImage source = RandomPicture(rng, sw, -sh);
    ASSERT_EQ(Resample(source, dw, dh, method), Reference(source, dw, dh, method))
        << sw << "x" << sh << " to " << dw << "x" << dh;
  }
}

// Halving and quartering put every position midway between two samples, scales such as 125/32
// put every column's fraction on sixty-fourths, and halving makes neighbouring columns share two
// samples: each is computed its own way, which must give the formulas' bytes, edges, limits in
// either pass, strips and threads included, with the taps read where they lie and gathered. A
// picture of only black and white overshoots and undershoots wherever it can.
TEST(CubicMatchesReference, WherePositionsFallMidwayOrOnSixtyFourthsOrColumnsShareSamples) {
  std::mt19937 rng(300);
  struct Case {
    std::int32_t sw, sh, dw, dh;
  } cases[] = {{200, 150, 100, 75}, {400, 300, 100, 75},  {8, 6, 4, 3},        {2, 2, 1, 1},
               {4, 1, 2, 1},        {200, 150, 100, 150}, {200, 150, 200, 75}, {120, 90, 30, 45},
               {3, 5, 1, 1},        {37, 20, 18, 10},     {125, 40, 32, 40},   {250, 30, 64, 10},
               {9, 9, 2, 2},        {2, 3, 8, 3}};
  for (const Case& c : cases) {
    DibImage sources[] = {RandomPicture(rng, c.sw, c.sh), RandomPicture(rng, c.sw, -c.sh)};
    std::uint8_t* harsh = sources[1].pixels.data();
    // Thresholds every byte of the downward copy to 0 or 255, fill bytes too.
    for (std::size_t k = 0; k < sources[1].pixels.size(); ++k) harsh[k] = harsh[k] < 128 ? 0 : 255;
    for (const DibImage& source : sources) {
      const auto expected = Reference(source, c.dw, c.dh, kResampleCubic);
      ASSERT_EQ(Resample(source, c.dw, c.dh, kResampleCubic), expected)
          << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
      // 4000 columns is wider than any destination here, so that case runs as a single strip.
      for (std::int32_t strip : {1, 2, 3, 7, 4000}) {
        for (bool inPlace : {true, false}) {
          detail::ResampleTuning tuning;
          tuning.stripColumns = strip;
          tuning.threads = 1 + strip % 2;
          tuning.tapsInPlace = inPlace;
          auto out = DestBuffer(c.dw, c.dh);
          ASSERT_EQ(
              detail::ResampleDibTuned(source.Info(), source.pixels.data(), Header24(c.dw, c.dh),
                                       out.data(), kResampleCubic, NoProgress, 0, tuning),
              1);
          ASSERT_EQ(out, expected) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                                   << " in strips of " << strip << (inPlace ? "" : ", gathered");
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, EngineMatchesReference,
    ::testing::Values(kResampleNearest, kResampleBilinear, kResampleCubic), [](const auto& info) {
      return std::string(info.param == 0 ? "Nearest" : info.param == 1 ? "Bilinear" : "Cubic");
    });

}  // namespace
}  // namespace zel
