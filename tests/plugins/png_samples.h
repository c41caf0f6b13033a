// PNG files of every colour type, depth and interlacing, made here with libpng's writer from
// deterministic samples, for the plug-in tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zel::plugintest {

// Deterministic bytes for the pictures' samples.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  std::uint8_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state_ >> 24);
  }

 private:
  std::uint32_t state_;
};

// A kind of PNG file, and the depth our plug-in delivers it in.
struct PngCase {
  const char* name;
  int colorType;
  int depth;
  bool interlaced;
  bool transparency;  // a tRNS chunk
  int outBits;        // the depth the plug-in delivers
};

// One case of each colour type at several depths, with and without transparency and interlacing.
std::span<const PngCase> EveryPngKind();

// A `width` x `height` picture of the case's kind: samples of noise, a palette of noise (all of
// its indexes in range), and, with transparency, a tRNS chunk (for grey and RGB, the first
// pixel's colour, which appears once more in the last row).
// With `profile`, the file carries it in an iCCP chunk.
std::vector<std::uint8_t> EncodePng(const PngCase& c, int width, int height,
                                    const std::vector<std::uint8_t>* profile = nullptr);

}  // namespace zel::plugintest
