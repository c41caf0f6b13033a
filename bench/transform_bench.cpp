// Turning and mirroring a 12-megapixel 24-bit photo, in megapixels per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "imageproc/transform.h"

namespace {

// Built once and shared by every run: each byte is made from its own index, so the pixels are not
// uniform.
const zel::DibImage& Photo() {
  static zel::DibImage photo = [] {
    zel::DibImage image = zel::MakeDib(4000, -3000, 24, 0);
    for (std::size_t k = 0; k < image.pixels.size(); ++k) {
      image.pixels.data()[k] = static_cast<std::uint8_t>(k * 7 + k / 4099);
    }
    return image;
  }();
  return photo;
}

void BM_Transform(benchmark::State& state) {
  const int code = static_cast<int>(state.range(0));
  const zel::DibImage& photo = Photo();
  for (auto _ : state) {
    // The copy is made with timing paused, so only the transform is measured and every call gets
    // the same input.
    state.PauseTiming();
    zel::DibImage image = zel::MakeDib(4000, -3000, 24, 0);
    std::memcpy(image.pixels.data(), photo.pixels.data(), photo.pixels.size());
    state.ResumeTiming();
    benchmark::DoNotOptimize(zel::ApplyTransformCode(image, code));
  }
  // 4000 × 3000 pixels make 12 megapixels per iteration; kIsRate divides the total by the elapsed
  // time.
  state.counters["MP/s"] = benchmark::Counter(12.0 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Transform)
    ->ArgName("code")
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
