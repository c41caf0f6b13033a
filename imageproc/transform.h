// Turning and mirroring pictures, and the TransformCode that albums store per picture.
//
// The operations work on a DibImage in either row order. Those that take a ProgressCallback
// report (0, n) first, then before every row or column, and (n, n) at the end, also after a stop;
// the callback may be null. An answer of exactly 1 stops the loop, but the operation still
// finishes its bookkeeping (a turned picture keeps its new size, with the rows not reached left
// black) and answers 1. An answer of 0 means the depth is not supported or the image is not
// usable; the image is then unchanged.
#pragma once

#include <cstdint>

#include "imagein/dib_image.h"
#include "imagein/progress.h"

namespace zel {

// Per-picture codes, stored in albums:
//   0 unchanged            4 reflected about the diagonal through the top-left corner
//   1 turned clockwise     5 mirrored left to right
//   2 turned 180 degrees   6 reflected about the diagonal through the top-right corner
//   3 turned anticlockwise 7 upside down
// Any other value leaves the picture unchanged. Codes 1, 3, 4 and 6 exchange width and height.
enum TransformCode : int {
  kTransformNone = 0,
  kTransformClockwise = 1,
  kTransformHalfTurn = 2,
  kTransformCounterClockwise = 3,
  kTransformTranspose = 4,
  kTransformMirror = 5,
  kTransformTransverse = 6,
  kTransformFlip = 7,
};

// Turns the picture upside down by changing its row order (the sign of biHeight); the pixels are
// not touched.
[[nodiscard]] int FlipDibVertical(DibImage& image);

// Reverses the pixels of every row in place; 8 bits per pixel and more (palette indexes too).
[[nodiscard]] int MirrorDibHorizontal(DibImage& image, ProgressCallback progress = nullptr,
                                      std::intptr_t userData = 0);

// Turn the picture by 90 degrees into a new pixel block stored upward; 16 and 24 bits per pixel.
[[nodiscard]] int RotateDibClockwise(DibImage& image, ProgressCallback progress = nullptr,
                                     std::intptr_t userData = 0);
[[nodiscard]] int RotateDibCounterClockwise(DibImage& image, ProgressCallback progress = nullptr,
                                            std::intptr_t userData = 0);

// The one code that does what `first` and then `second` do; codes outside 0..7 count as 0.
int ComposeTransformCodes(int first, int second);

// The code that turns a picture stored with an EXIF Orientation (1..8, how its stored pixels are
// to be turned to be seen) upright: 1 → 0, 2 → 5, 3 → 2, 4 → 7, 5 → 4, 6 → 1, 7 → 6, 8 → 3. Any
// other value gives 0.
int TransformCodeOfOrientation(int orientation);

// Runs the operations of the code: 1 when all of them were done; 0, with the picture left as it
// was, when one could not be (an unsupported depth, or no memory for the turned picture).
[[nodiscard]] int ApplyTransformCode(DibImage& image, int code, ProgressCallback progress = nullptr,
                                     std::intptr_t userData = 0);

}  // namespace zel
