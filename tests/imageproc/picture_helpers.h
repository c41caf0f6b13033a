// Small pictures for the image-processing tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imagein/dib_image.h"

namespace zel::testing {

// A 24-bit picture of random bytes (fill bytes included), stored upward for a positive height
// and downward for a negative one.
inline DibImage RandomPicture(std::mt19937& rng, std::int32_t width, std::int32_t height) {
  DibImage image = MakeDib(width, height, 24, 0);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    image.pixels.data()[k] = static_cast<std::uint8_t>(byte(rng));
  }
  return image;
}

// The same picture stored in the other row order.
inline DibImage OtherRowOrder(const DibImage& image) {
  DibImage twin = MakeDib(image.Width(), -image.Info().biHeight, image.Info().biBitCount, 0);
  for (std::uint32_t y = 0; y < image.AbsHeight(); ++y) {
    std::memcpy(twin.LineFromTop(y), image.LineFromTop(y), image.RowBytes());
  }
  return twin;
}

// Three bytes of a 24-bit pixel, y counted from the top line.
inline std::uint32_t Pixel24(const DibImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.LineFromTop(y) + 3 * x;
  return p[0] | p[1] << 8 | p[2] << 16;
}

inline void SetPixel24(DibImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t bgr) {
  std::uint8_t* p = image.LineFromTop(y) + 3 * x;
  p[0] = bgr & 0xFF;
  p[1] = (bgr >> 8) & 0xFF;
  p[2] = (bgr >> 16) & 0xFF;
}

// Every progress call, for tests that check the reports; answers the scripted value at call n.
struct ProgressLog {
  struct Call {
    int current, total;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::vector<int> answers;  // answer of call n; 0 past the end

  static int Record(int current, int total, std::intptr_t self) {
    auto* log = reinterpret_cast<ProgressLog*>(self);
    const std::size_t n = log->calls.size();
    log->calls.push_back({current, total});
    return n < log->answers.size() ? log->answers[n] : 0;
  }
  std::intptr_t data() { return reinterpret_cast<std::intptr_t>(this); }
};

}  // namespace zel::testing
