/*
 * Computes a 24-bit resample straight from the formulas, one destination pixel at a time, for
 * tests to compare with the engine. ReferenceResample maps each destination pixel centre back into
 * the source and reads every sample through FetchClampedPixel. It then weighs the samples by the
 * nearest, bilinear or cubic rule. Results are limited to 0..255 and rounded half up.
 */
#include "tests/imageproc/resample_reference.h"

#include <cstdlib>

#include "imageproc/resample.h"

namespace zel::testing {
namespace {

double Limit(double v) {
  if (v >= 255.0) return 255.0;
  // v != v holds only for NaN, which becomes 0.
  if (v <= 0.0 || v != v) return 0.0;
  return v;
}

std::uint8_t Channel(const BgrPixel& p, int c) {
  return c == 0 ? p.blue : c == 1 ? p.green : p.red;
}

// Sum of p_k * K(t - (k - 1)) for the Keys kernel with a = -1, in its nested form.
double CubicInts(int p0, int p1, int p2, int p3, double t) {
  // At t = 0 this gives p1, and at t = 1 it gives p1 + (p2 - p0) + (bd - 2a) + (a - bd) = p2, so
  // the curve passes through the two middle taps.
  const int a = p1 - p0;
  const int bd = p2 - p3;
  return p1 + t * ((p2 - p0) + t * ((bd - 2 * a) + t * (a - bd)));
}

double CubicDoubles(double p0, double p1, double p2, double p3, double t) {
  const double a = p1 - p0;
  const double bd = p2 - p3;
  return p1 + t * ((p2 - p0) + t * ((bd - 2 * a) + t * (a - bd)));
}

}  // namespace

int ReferenceResample(const BitmapInfoHeader& sourceHeader, const std::uint8_t* sourcePixels,
                      const BitmapInfoHeader& destHeader, std::uint8_t* destPixels, int method,
                      ProgressCallback progress, std::intptr_t userData) {
  // Such input returns 0 before any progress report.
  if (sourceHeader.biBitCount != 24 || destHeader.biBitCount != 24) return 0;
  if (destHeader.biHeight < 0) return 0;
  const int w = sourceHeader.biWidth;
  const int h = std::abs(sourceHeader.biHeight);
  const bool downward = sourceHeader.biHeight < 0;
  const int dw = destHeader.biWidth;
  const int dh = destHeader.biHeight;
  const double sx = static_cast<double>(w) / dw;
  const double sy = static_cast<double>(h) / dh;
  const std::uint64_t srcRow = DibRowBytes(w, 24);
  const std::uint64_t dstRow = DibRowBytes(dw, 24);
  auto fetch = [&](std::int64_t x, std::int64_t y) {
    return FetchClampedPixel(sourcePixels, x, y, srcRow, h, w, downward);
  };

  // Reports come once before any row, once each time 20 * i / dh reaches a new twentieth, and once
  // at the end even after a stop. For dh = 40 they fall at 0, 2, ..., 38 and 40. Only an answer of
  // exactly 1 stops.
  progress(0, dh, userData);
  int last = 0;
  for (int i = 0; i < dh; ++i) {
    const int b = static_cast<int>(20LL * i / dh);
    if (b != last) {
      last = b;
      if (progress(i, dh, userData) == 1) break;
    }
    const double T = (i + 0.5) * sy;
    // Truncation goes toward zero, so v = -0.25 gives y0 = 0 and fy = -0.25: edge rows extrapolate
    // from taps 0 and 1.
    const double v = T - 0.5;
    const int y0 = static_cast<int>(v);
    const double fy = v - y0;
    for (int j = 0; j < dw; ++j) {
      const double B = (j + 0.5) * sx;
      const double u = B - 0.5;
      const int x0 = static_cast<int>(u);
      const double fx = u - x0;
      double value[3];
      if (method == 0) {
        const BgrPixel p = fetch(static_cast<int>(B), static_cast<int>(T));
        for (int c = 0; c < 3; ++c) value[c] = Channel(p, c);
      } else if (method == 1) {
        const BgrPixel p00 = fetch(x0, y0), p10 = fetch(x0 + 1, y0);
        const BgrPixel p01 = fetch(x0, y0 + 1), p11 = fetch(x0 + 1, y0 + 1);
        for (int c = 0; c < 3; ++c) {
          const double s00 = Channel(p00, c), s10 = Channel(p10, c);
          const double s01 = Channel(p01, c), s11 = Channel(p11, c);
          // With fx or fy outside 0..1, the weights can push the sum outside 0..255.
          const double sum = s01 * (1 - fx) * fy + s10 * (1 - fy) * fx + s11 * fy * fx +
                             s00 * ((1 - fx) * (1 - fy));
          value[c] = Limit(sum);
        }
      } else {
        BgrPixel p[4][4];
        for (int r = 0; r < 4; ++r) {
          // The taps run from one before (x0, y0) to two after it.
          for (int k = 0; k < 4; ++k) p[r][k] = fetch(x0 - 1 + k, y0 - 1 + r);
        }
        for (int c = 0; c < 3; ++c) {
          double rows[4];
          for (int r = 0; r < 4; ++r) {
            rows[r] = Limit(CubicInts(Channel(p[r][0], c), Channel(p[r][1], c), Channel(p[r][2], c),
                                      Channel(p[r][3], c), fx));
          }
          value[c] = Limit(CubicDoubles(rows[0], rows[1], rows[2], rows[3], fy));
        }
      }
      // Rows are written upward at i * dstRow, 3 * dw bytes each, so fill bytes are never touched.
      std::uint8_t* out = destPixels + i * dstRow + 3 * static_cast<std::uint64_t>(j);
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(static_cast<int>(value[c] + 0.5));
    }
  }
  progress(dh, dh, userData);
  return 1;
}

}  // namespace zel::testing
