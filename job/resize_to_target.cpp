/*
 * Brings one picture to the target size computed from the settings. It allocates a fresh 24-bit
 * output of that size, then either copies each row one to one or hands both pixel blocks to the
 * resampler with the settings' method.
 */
#include "job/resize_to_target.h"

#include <cstring>

#include "imageproc/resample.h"
#include "job/target_size.h"

namespace zel {

int ResizeToTarget(const JobSettings& settings, const DibImage& picture, DibImage& output,
                   ProgressCallback progress, std::intptr_t userData) {
  // Cleared first so that each return of 0 leaves the output empty, whatever it held before.
  output = DibImage{};
  const std::uint32_t width = static_cast<std::uint32_t>(picture.width());
  const std::uint32_t height = picture.absHeight();
  const TargetSize target = ComputeTargetSize(settings, width, height);
  if (!UsableTargetSize(target)) return 0;
  output = MakeDib(static_cast<std::int32_t>(target.width),
                   static_cast<std::int32_t>(target.height), 24, 0);
  if (output.empty()) return 0;
  output.info().biSizeImage = static_cast<std::uint32_t>(output.pixels.size());

  if (target.width == width && target.height == height) {
    // The same size: the picture as it is, only stored lowest line first.
    const std::size_t rowBytes = output.rowBytes();
    for (std::uint32_t y = 0; y < height; ++y) {
      // lineFromTop addresses a row by its place from the top in either row order, so the copy
      // keeps the picture upright while the output stores its lowest line first.
      std::memcpy(output.lineFromTop(y), picture.lineFromTop(y), rowBytes);
    }
    return 1;
  }
  ResampleDib(picture.info(), picture.pixels.data(), output.info(), output.pixels.data(),
              settings.resizeMethod, progress, userData);
  return 1;
}

}  // namespace zel
