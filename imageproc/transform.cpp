#include "imageproc/transform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "imageproc/working_memory.h"

namespace zel {
namespace {

inline int Report(ProgressCallback progress, int current, int total, std::intptr_t userData) {
  return progress ? progress(current, total, userData) : 0;
}

// Copies new memory rows [from, to) of a turn: new row n - 1 - i receives source column i
// (clockwise) or W - 1 - i (counter-clockwise), position k taking the picture's k-th line from
// the bottom (clockwise) or from the top. The source is walked along its lines and the band's
// new rows are filled side by side, so that both are read and written in memory order.
template <unsigned kPixelBytes>
void CopyBand(const std::uint8_t* source, std::uint64_t oldRowBytes, std::uint32_t width,
              std::uint32_t height, bool clockwise, bool startAtMemoryRowZero, int from, int to,
              std::uint8_t* rotated, std::uint64_t newRowBytes) {
  const int n = static_cast<int>(width);
  for (std::uint32_t k = 0; k < height; ++k) {
    const std::uint64_t memoryRow = startAtMemoryRowZero ? k : height - 1 - k;
    const std::uint8_t* line = source + memoryRow * oldRowBytes;
    std::uint8_t* column = rotated + static_cast<std::uint64_t>(k) * kPixelBytes;
    for (int i = from; i < to; ++i) {
      const std::uint64_t x = clockwise ? static_cast<std::uint64_t>(i) : width - 1 - i;
      std::memcpy(column + static_cast<std::uint64_t>(n - 1 - i) * newRowBytes,
                  line + x * kPixelBytes, kPixelBytes);
    }
  }
}

int Rotate(DibImage& image, bool clockwise, ProgressCallback progress, std::intptr_t userData) {
  if (!LayoutOf(image)) return 0;
  BitmapInfoHeader& h = image.Info();
  const unsigned bpp = h.biBitCount;
  const unsigned pixelBytes = bpp / 8;
  if (pixelBytes != 2 && pixelBytes != 3) return 0;

  const std::uint32_t width = static_cast<std::uint32_t>(h.biWidth);
  const std::uint32_t height = image.AbsHeight();
  const std::uint64_t oldRowBytes = image.RowBytes();
  const std::uint64_t newRowBytes = DibRowBytes(height, bpp);
  const std::uint64_t newBytes = newRowBytes * width;
  if (newBytes > kMaxDibBytes || width > INT32_MAX) return 0;
  DibBlock rotated = detail::WorkingMemoryAllowed() ? DibBlock::Allocate(newBytes) : DibBlock{};
  if (rotated.empty()) return 0;

  // Lowest line of the picture, and the way up, in memory rows.
  const bool downward = image.IsTopDown();
  const int n = static_cast<int>(width);
  Report(progress, 0, n, userData);
  const std::uint8_t* source = image.pixels.data();
  const bool startAtMemoryRowZero = clockwise != downward;
  // New rows are made in bands: the reports of a band's rows come first, in order, then its
  // pixels are copied. Nobody sees the new block before the end, so every report still comes
  // before its row and a stop leaves that row and all later ones black.
  constexpr int kBand = 128;
  for (int from = 0; from < n;) {
    int to = std::min(n, from + kBand);
    bool stopped = false;
    for (int i = from; i < to; ++i) {
      if (Report(progress, i, n, userData) == 1) {
        to = i;
        stopped = true;
        break;
      }
    }
    if (pixelBytes == 3) {
      CopyBand<3>(source, oldRowBytes, width, height, clockwise, startAtMemoryRowZero, from, to,
                  rotated.data(), newRowBytes);
    } else {
      CopyBand<2>(source, oldRowBytes, width, height, clockwise, startAtMemoryRowZero, from, to,
                  rotated.data(), newRowBytes);
    }
    if (stopped) break;
    from = to;
  }
  Report(progress, n, n, userData);

  h.biWidth = static_cast<std::int32_t>(height);
  h.biHeight = static_cast<std::int32_t>(width);
  if (h.biSizeImage != 0) h.biSizeImage = static_cast<std::uint32_t>(newBytes);
  image.pixels = std::move(rotated);
  return 1;
}

}  // namespace

int FlipDibVertical(DibImage& image) {
  if (image.header.size() < sizeof(BitmapInfoHeader)) return 0;
  BitmapInfoHeader& h = image.Info();
  if (h.biHeight == INT32_MIN) return 0;
  h.biHeight = -h.biHeight;
  return 1;
}

int MirrorDibHorizontal(DibImage& image, ProgressCallback progress, std::intptr_t userData) {
  if (!LayoutOf(image)) return 0;
  const BitmapInfoHeader& h = image.Info();
  const unsigned pixelBytes = h.biBitCount / 8u;
  if (pixelBytes == 0) return 0;
  const std::uint64_t rowSize = image.RowBytes();
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(h.biWidth) * h.biBitCount / 8;
  const std::uint64_t pixels = dataBytes / pixelBytes;
  std::vector<std::uint8_t> temp;
  try {
    if (!detail::WorkingMemoryAllowed()) throw std::bad_alloc();
    temp.assign(rowSize, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }

  const int rows = static_cast<int>(image.AbsHeight());
  Report(progress, 0, rows, userData);
  for (int i = 0; i < rows; ++i) {
    if (Report(progress, i, rows, userData) == 1) break;
    std::uint8_t* row = image.pixels.data() + static_cast<std::uint64_t>(i) * rowSize;
    for (std::uint64_t k = 0; k < pixels; ++k) {
      std::memcpy(temp.data() + dataBytes - (k + 1) * pixelBytes, row + k * pixelBytes, pixelBytes);
    }
    // The whole temporary row goes back, so the fill bytes at the end of the row become 0.
    std::memcpy(row, temp.data(), rowSize);
  }
  Report(progress, rows, rows, userData);
  return 1;
}

int RotateDibClockwise(DibImage& image, ProgressCallback progress, std::intptr_t userData) {
  return Rotate(image, true, progress, userData);
}

int RotateDibCounterClockwise(DibImage& image, ProgressCallback progress, std::intptr_t userData) {
  return Rotate(image, false, progress, userData);
}

namespace {

// Each code as a mirror left to right (or not) followed by quarter turns clockwise.
struct Turn {
  bool mirror;
  int quarters;
};
constexpr std::array<Turn, 8> kTurnOfCode = {
    {{false, 0}, {false, 1}, {false, 2}, {false, 3}, {true, 3}, {true, 0}, {true, 1}, {true, 2}}};

Turn TurnOf(int code) {
  return code >= 0 && code < 8 ? kTurnOfCode[static_cast<std::size_t>(code)] : Turn{false, 0};
}

}  // namespace

int ComposeTransformCodes(int first, int second) {
  const Turn a = TurnOf(first);
  const Turn b = TurnOf(second);
  // A mirror after a turn is the opposite turn after the mirror.
  const Turn both{a.mirror != b.mirror,
                  (b.quarters + (b.mirror ? 4 - a.quarters : a.quarters)) % 4};
  for (int code = 0; code < 8; ++code) {
    const Turn t = TurnOf(code);
    if (t.mirror == both.mirror && t.quarters == both.quarters) return code;
  }
  return kTransformNone;  // not reached: the eight codes are every combination
}

int TransformCodeOfOrientation(int orientation) {
  constexpr std::array<int, 9> kCodeOfOrientation = {
      kTransformNone,      kTransformNone,       kTransformMirror,
      kTransformHalfTurn,  kTransformFlip,       kTransformTranspose,
      kTransformClockwise, kTransformTransverse, kTransformCounterClockwise};
  if (orientation < 1 || orientation > 8) return kTransformNone;
  return kCodeOfOrientation[static_cast<std::size_t>(orientation)];
}

int ApplyTransformCode(DibImage& image, int code, ProgressCallback progress,
                       std::intptr_t userData) {
  // Each code is all or nothing: the flip, which cannot fail on an image the other operation took,
  // comes last, so a picture that cannot be turned or mirrored is left exactly as it was.
  switch (code) {
    case kTransformClockwise:
      return RotateDibClockwise(image, progress, userData);
    case kTransformHalfTurn:
      return MirrorDibHorizontal(image, progress, userData) && FlipDibVertical(image);
    case kTransformCounterClockwise:
      return RotateDibCounterClockwise(image, progress, userData);
    case kTransformTranspose:
      return RotateDibCounterClockwise(image, progress, userData) && FlipDibVertical(image);
    case kTransformMirror:
      return MirrorDibHorizontal(image, progress, userData);
    case kTransformTransverse:
      return RotateDibClockwise(image, progress, userData) && FlipDibVertical(image);
    case kTransformFlip:
      return FlipDibVertical(image);
    default:
      return 1;
  }
}

}  // namespace zel
