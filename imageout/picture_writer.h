// The one entry pictures are written through, by format. The caller's picture is only read: the
// writers take its rows in the order their format stores them, whichever way they lie in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/progress.h"
#include "imageout/jpeg_writer.h"
#include "imageout/write_result.h"

namespace zel {

// The formats pictures are written in, in the order of the format choice the user is offered. The
// desktop program offers the first two; the command line all four.
enum class OutputFormat : int { kJpeg = 0, kBmp = 1, kPng = 2, kWebp = 3 };

// The file name extension of a format's files, without the dot: "jpg", "bmp", "png", "webp".
std::string_view ExtensionOf(OutputFormat format);

// How each format compresses. JPEG's options alone serve where only JPEG's are given.
struct PictureWriteOptions {
  PictureWriteOptions() = default;
  PictureWriteOptions(int quality, int smoothing = 0, int pngCompression = 6,
                      bool webpLossless = false)
      : quality(quality),
        smoothing(smoothing),
        pngCompression(pngCompression),
        webpLossless(webpLossless) {}
  PictureWriteOptions(const JpegWriteOptions& jpeg)  // NOLINT: converts on purpose
      : quality(jpeg.quality), smoothing(jpeg.smoothing) {}

  int quality = 80;           // JPEG, and lossy WebP: percent
  int smoothing = 0;          // JPEG: percent
  int pngCompression = 6;     // PNG: zlib's level, 0 (fastest) to 9 (smallest)
  bool webpLossless = false;  // WebP: every pixel kept exactly
};

// Writes `picture` to `path` as `format`; `markers` are used for JPEG files only.
// kUnsupportedPicture leaves no file behind; see the writers for the rest.
WriteOutcome WritePictureFile(OutputFormat format, std::string_view path, ProgressCallback progress,
                              std::intptr_t userData, const DibImage& picture,
                              const PictureWriteOptions& options = {},
                              std::span<const jpeg::Marker> markers = {});

}  // namespace zel
