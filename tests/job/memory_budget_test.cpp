#include "job/memory_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "imageproc/transform.h"
#include "tests/imagein/jpeg_fixture.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

constexpr std::uint64_t kBudget = 1000;

// What the pictures admitted hold, as the test sees it.
struct Ledger {
  std::mutex mutex;
  std::uint64_t inFlight = 0;
  std::uint32_t pictures = 0;
  std::uint64_t worst = 0;  // the most held at once by two pictures or more
  bool overBudget = false;
  std::uint32_t admitted = 0;

  void Enter(std::uint64_t cost) {
    std::lock_guard lock(mutex);
    inFlight += cost;
    ++pictures;
    ++admitted;
    if (pictures > 1) {
      worst = std::max(worst, inFlight);
      overBudget |= inFlight > kBudget;
    }
  }
  void Leave(std::uint64_t cost) {
    std::lock_guard lock(mutex);
    inFlight -= cost;
    --pictures;
  }
};

// Workers take turns as the job's workers take pictures, in order, and admit each by its cost:
// several hold at most the budget together, one larger than the budget runs alone, and every one
// is admitted. Many rounds with random costs and holding times, on more threads than the
// machine has processors.
TEST(MemoryBudgetTest, PicturesInFlightNeverHoldMoreThanTheBudgetTogether) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::mt19937 random(static_cast<std::uint32_t>(round));
    constexpr std::uint32_t kPictures = 60;
    std::vector<std::uint64_t> costs(kPictures);
    for (std::uint64_t& cost : costs) {
      // Mostly small, some near the budget, a few larger than all of it, some free.
      const int kind = static_cast<int>(random() % 10);
      cost = kind == 0 ? kBudget + random() % 500 : kind < 3 ? 400 + random() % 500 : random() % 300;
    }
    MemoryBudget budget(kBudget);
    Ledger ledger;
    std::atomic<std::uint32_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
      workers.emplace_back([&, seed = random()] {
        std::mt19937 own(seed);
        for (;;) {
          const std::uint32_t turn = next++;
          if (turn >= kPictures) return;
          ASSERT_TRUE(budget.Admit(turn, costs[turn], [] { return false; }));
          ledger.Enter(costs[turn]);
          std::this_thread::sleep_for(std::chrono::microseconds(own() % 300));
          ledger.Leave(costs[turn]);
          budget.Release(costs[turn]);
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_FALSE(ledger.overBudget) << "held " << ledger.worst;
    EXPECT_EQ(ledger.admitted, kPictures);
  }
}

// Turns are admitted in order: a small picture does not pass a large one that waits for room,
// which would otherwise wait as long as small ones keep coming.
TEST(MemoryBudgetTest, ALaterTurnWaitsForTheEarlierOnes) {
  MemoryBudget budget(kBudget);
  ASSERT_TRUE(budget.Admit(0, 600, [] { return false; }));
  std::atomic<int> admitted{0};
  std::thread large([&] {
    if (budget.Admit(1, 600, [] { return false; })) admitted += 1;
  });
  std::thread small([&] {
    if (budget.Admit(2, 1, [] { return false; })) admitted += 2;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(admitted, 0);  // the small one fits, but its turn has not come
  budget.Release(600);
  large.join();
  small.join();
  EXPECT_EQ(admitted, 3);
}

// Waits end when the job ends, which they ask about while waiting: the turn whose cost does not
// fit, and turns behind one that never came.
TEST(MemoryBudgetTest, WaitsEndWhenTheJobEnds) {
  MemoryBudget budget(kBudget);
  std::atomic<bool> stop{false};
  ASSERT_TRUE(budget.Admit(0, kBudget, [] { return false; }));
  std::vector<std::thread> waiters;
  std::atomic<int> refused{0};
  for (std::uint32_t turn : {1u, 2u, 5u}) {
    waiters.emplace_back([&, turn] {
      if (!budget.Admit(turn, 1, [&] { return stop.load(); })) ++refused;
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(refused, 0);
  stop = true;
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(refused, 3);
}

// The estimate follows the road a picture takes: a quarter turn holds the picture twice more, a
// progressive stream its coefficients, a JPEG read line by line never the whole picture.
TEST(MemoryBudgetTest, TheEstimateFollowsThePicturesRoad) {
  testkit::TempDrive drive('C');
  const auto sample = [](int x, int y, int c) {
    return static_cast<std::uint8_t>((x * 3 + y * 5 + c * 70) & 0xFF);
  };
  ASSERT_TRUE(drive.WriteFile("b.jpg", testing::EncodeJpeg(800, 600, testing::JpegKind::Colour,
                                                           sample)));
  ASSERT_TRUE(drive.WriteFile(
      "p.jpg", testing::EncodeJpeg(800, 600, testing::JpegKind::Colour, sample,
                                   {.quality = 90, .progressive = true})));
  JobSettings settings;  // to 50 %
  constexpr std::uint64_t kPixels = 800 * 600;
  const std::uint64_t streamed = EstimatePictureMemory(settings, "C:\\b.jpg", kTransformNone);
  const std::uint64_t turned = EstimatePictureMemory(settings, "C:\\b.jpg", kTransformClockwise);
  const std::uint64_t progressive = EstimatePictureMemory(settings, "C:\\p.jpg", kTransformNone);
  const std::uint64_t missing = EstimatePictureMemory(settings, "C:\\none.jpg", kTransformNone);
  EXPECT_GE(streamed, kPixels * 3 / 4);            // the output
  EXPECT_GE(turned, streamed + 2 * kPixels * 3);   // decoded, and turned
  EXPECT_GE(progressive, streamed + kPixels * 2);  // two bytes a sample, luma alone
  EXPECT_LT(missing, streamed);
  settings.autoOrient = true;  // any picture may turn
  EXPECT_EQ(EstimatePictureMemory(settings, "C:\\b.jpg", kTransformNone), turned);
}

TEST(MemoryBudgetTest, TheDefaultIsHalfTheMachinesMemory) {
  JobSettings settings;
  EXPECT_GT(MemoryBudgetOf(settings), std::uint64_t{64} << 20);
  EXPECT_EQ(MemoryBudgetOf(settings), DefaultMemoryBudget());
  settings.memoryBudget = std::uint64_t{300} << 20;
  EXPECT_EQ(MemoryBudgetOf(settings), settings.memoryBudget);
}

}  // namespace
}  // namespace zel
