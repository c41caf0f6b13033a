/*
 * Derives the size a picture is resized to from the job's settings and checks whether a 24-bit
 * picture of that size can be made.
 */
#include "job/target_size.h"

#include <algorithm>
#include <cstdint>

#include "imagein/dib_image.h"

namespace zel {

namespace {

TargetSize AskedSize(const JobSettings& settings, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t x = settings.targetWidth;
  const std::uint64_t y = settings.targetHeight;
  if (settings.sizeUnit == kSizeUnitPercent) {
    // With the aspect kept, X serves for both sides: 50 percent of 641 by 480 gives 320 by 240,
    // truncated.
    return {x * width / 100, (settings.keepAspect ? x : y) * height / 100};
  }
  // A zero side gives no ratio, so the asked box is returned as it stands.
  if (!settings.keepAspect || width == 0 || height == 0) return {x, y};
  // For example, a box of 800 by 800 and a picture of 1600 by 1200 give min(0.5, 0.667) = 0.5, so
  // 800 by 600.
  const double scale = std::min(static_cast<double>(settings.targetWidth) / width,
                                static_cast<double>(settings.targetHeight) / height);
  return {static_cast<std::uint64_t>(width * scale), static_cast<std::uint64_t>(height * scale)};
}

}  // namespace

TargetSize ComputeTargetSize(const JobSettings& settings, std::uint32_t width,
                             std::uint32_t height) {
  TargetSize size = AskedSize(settings, width, height);
  // Each side is capped on its own.
  if (settings.noEnlarge) {
    size.width = std::min<std::uint64_t>(size.width, width);
    size.height = std::min<std::uint64_t>(size.height, height);
  }
  return size;
}

bool UsableTargetSize(const TargetSize& size) {
  if (size.width == 0 || size.height == 0) return false;
  // Bounding each side here keeps the byte product below within 64 bits.
  if (size.width > INT32_MAX || size.height > INT32_MAX) return false;
  return DibRowBytes(size.width, 24) * size.height <= kMaxDibBytes;
}

}  // namespace zel
