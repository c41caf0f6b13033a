// The resampling engine against the per-pixel reference, per method (Lanczos-3 has none), on three
// workloads: a 12-megapixel photo halved and reduced to 37 % (positions at no regular fraction),
// and a full-HD frame doubled. Reports destination
// megapixels per second, for the engine on one thread and on as many as it takes. Run with a
// short --benchmark_min_time: the reference takes seconds per call.
#include <benchmark/benchmark.h>

#include <iterator>
#include <random>
#include <vector>

#include "imageproc/resample.h"
#include "imageproc/resample_internal.h"
#include "tests/imageproc/resample_reference.h"

namespace {

struct Workload {
  const char* name;
  std::int32_t sourceWidth, sourceHeight, destWidth, destHeight;
};

constexpr Workload kWorkloads[] = {
    {"4000x3000->2000x1500", 4000, 3000, 2000, 1500},
    {"1920x1080->3840x2160", 1920, 1080, 3840, 2160},
    {"4000x3000->1480x1110", 4000, 3000, 1480, 1110},
};
constexpr const char* kMethodNames[] = {"nearest", "bilinear", "cubic", "lanczos3"};

// A smooth picture with some noise, so that neither the values nor the branches are uniform.
const zel::DibImage& Source(int workload) {
  static zel::DibImage pictures[std::size(kWorkloads)];
  zel::DibImage& picture = pictures[workload];
  if (picture.IsEmpty()) {
    const Workload& w = kWorkloads[workload];
    picture = zel::MakeDib(w.sourceWidth, -w.sourceHeight, 24, 0);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (std::int32_t y = 0; y < w.sourceHeight; ++y) {
      std::uint8_t* line = picture.LineFromTop(y);
      for (std::int32_t x = 0; x < w.sourceWidth; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int v = (x * (c + 1) / 7 + y * (3 - c) / 5) % 256 + noise(rng);
          line[3 * x + c] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      }
    }
  }
  return picture;
}

// threads: -1 the reference, 0 the engine as the program runs it, n the engine on n threads.
template <int kThreads>
void BM_Resample(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const int workload = static_cast<int>(state.range(1));
  const Workload& w = kWorkloads[workload];
  const zel::DibImage& source = Source(workload);
  zel::BitmapInfoHeader dest;
  dest.biWidth = w.destWidth;
  dest.biHeight = w.destHeight;
  dest.biBitCount = 24;
  std::vector<std::uint8_t> out(zel::DibRowBytes(w.destWidth, 24) * w.destHeight);
  for (auto _ : state) {
    zel::detail::ResampleTuning tuning;
    tuning.threads = kThreads;
    const int ok =
        kThreads < 0
            ? zel::testing::ReferenceResample(source.Info(), source.pixels.data(), dest, out.data(),
                                              method, zel::NoProgress, 0)
            : zel::detail::ResampleDibTuned(source.Info(), source.pixels.data(), dest, out.data(),
                                            method, zel::NoProgress, 0, tuning);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  const double pixels = static_cast<double>(w.destWidth) * w.destHeight;
  state.counters["MP/s"] = benchmark::Counter(
      pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(std::string(kMethodNames[method]) + " " + w.name);
}

// The reference knows the three methods whose arithmetic it writes down; the engine also has
// Lanczos-3.
template <int kMethods>
void Args(benchmark::internal::Benchmark* b) {
  for (int workload = 0; workload < static_cast<int>(std::size(kWorkloads)); ++workload) {
    for (int method = 0; method < kMethods; ++method) b->Args({method, workload});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Resample<-1>)->Name("Reference")->Apply(Args<3>);
BENCHMARK(BM_Resample<1>)->Name("Engine1Thread")->Apply(Args<4>);
BENCHMARK(BM_Resample<0>)->Name("EngineAllThreads")->Apply(Args<4>);

}  // namespace
