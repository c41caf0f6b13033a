// The resampling engine: fills a 24-bit destination picture of a chosen size from a 24-bit source
// picture by nearest neighbour, bilinear interpolation or cubic convolution (a = -1), or by
// Lanczos-3 (imageproc/lanczos3.h), whose kernel widens with the reduction.
//
// What a caller must know:
//   - For the first three methods the arithmetic is fixed to the bit: positions are
//     (index + 0.5) * scale - 0.5, truncated toward zero; every source sample is read through
//     FetchClampedPixel, so pixels outside the picture repeat the nearest edge pixel; channel
//     values are limited to 0..255 and stored as (value + 0.5) truncated. Results do not depend
//     on the machine, the build or the row order of the source (a picture stored downward gives
//     the same bytes as its upward twin). Lanczos-3 is computed in integers and keeps the same
//     promise.
//   - The destination is written upward (memory row 0 is the lowest line) and must have a
//     non-negative biHeight. Fill bytes at the end of destination rows are never written.
//   - Progress: (0, H') first; before a row, whenever 20 * row / H' passes to a new value,
//     (row, H'); (H', H') at the end, also after a stop. An answer of exactly 1 stops the run
//     before that row; rows already written stay, the others are left as they were.
//   - Large pictures are computed on several threads, between two reports; the callback is called
//     on the calling thread only, with every earlier row complete, exactly as on one thread.
#pragma once

#include <cstdint>
#include <functional>

#include "imagein/dib_image.h"
#include "imagein/progress.h"

namespace zel {

// The order of the resize-method list, stored unchanged in the job's settings. The list offers
// the first three; Lanczos-3 is chosen on the command line.
enum ResampleMethod : int {
  kResampleNearest = 0,
  kResampleBilinear = 1,
  kResampleCubic = 2,
  kResampleLanczos3 = 3,
};

struct BgrPixel {
  std::uint8_t blue, green, red;
};

// The pixel at (x, y) of a 24-bit picture, y counting lines from the lowest one whatever the row
// order; coordinates outside the picture are moved to the nearest edge. `height` is the absolute
// height; `downward` says that memory row 0 is the top line.
BgrPixel FetchClampedPixel(const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                           std::uint64_t rowBytes, std::int32_t height, std::int32_t width,
                           bool downward);

// Caps the threads ResampleDib and ResampleLines use when called from this thread, while the
// object lives: a job that makes several pictures at once shares the processors between them
// instead of giving each picture all of them. The bytes do not depend on it.
class ResampleThreadLimit {
 public:
  explicit ResampleThreadLimit(int threads);
  ~ResampleThreadLimit();
  ResampleThreadLimit(const ResampleThreadLimit&) = delete;
  ResampleThreadLimit& operator=(const ResampleThreadLimit&) = delete;

 private:
  int previous_;
};

// Resamples the source picture into the destination buffer, which holds at least
// destination height * DibRowBytes(destination width, 24) bytes. Returns 0 without writing or
// reporting when either side is not 24 bits per pixel, the source is empty or the destination
// size is negative, the method is unknown, or the engine's working memory cannot be had;
// otherwise 1, also when the callback stopped the run. A null callback stands for NoProgress.
[[nodiscard]] int ResampleDib(const BitmapInfoHeader& sourceHeader,
                              const std::uint8_t* sourcePixels, const BitmapInfoHeader& destHeader,
                              std::uint8_t* destPixels, int method, ProgressCallback progress,
                              std::intptr_t userData);

// A 24-bit source that arrives a line at a time, and where the finished rows go, for a resampling
// that holds neither picture whole: a few source lines and a few rows at a time.
struct LineStream {
  std::int32_t width = 0;   // of the source
  std::int32_t height = 0;  // of the source
  // The first line fed is the top line; otherwise the lowest. Rows come out in the same order.
  bool topFirst = true;
  // Fills the next source line, 3 x width bytes blue, green, red; false when it cannot be had.
  std::function<bool(std::uint8_t* line)> next;
  // Takes the next finished row, 3 x destination width bytes; false when it cannot.
  std::function<bool(const std::uint8_t* row)> put;
};

enum class StreamResult {
  kDone,          // every row was put
  kStopped,       // the progress function asked to stop
  kSourceFailed,  // `next` failed
  kSinkFailed,    // `put` failed
  kNoMemory,      // the engine's working memory cannot be had
  kRefused,       // a size below 1, or an unknown method
};

// Resamples as ResampleDib does, to the byte, with the same progress reports and stop: lines are
// asked for only as the rows need them, so the source may not be read to its end; what is left is
// the caller's. The progress function is called on the calling thread only; `next` and `put` too.
[[nodiscard]] StreamResult ResampleLines(const LineStream& stream, std::int32_t destWidth,
                                         std::int32_t destHeight, int method,
                                         ProgressCallback progress, std::intptr_t userData);

}  // namespace zel
