/*
 * Encodes test JPEG streams in memory with libjpeg and strips segments from finished ones.
 * EncodeJpeg sets up a compressor that writes into a growing memory buffer. It chooses the
 * component count and input colour space from the kind, and applies the quality, progressive and
 * arithmetic options. It then feeds one scanline at a time, built from the sample callback.
 * FlatJpeg wraps it with a constant colour, and WithoutQuantTables walks the marker segments of a
 * stream it is given.
 */
#include "tests/imagein/jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace zel::testing {

std::string EncodeJpeg(int width, int height, JpegKind kind,
                       const std::function<std::uint8_t(int, int, int)>& sample,
                       JpegFixtureOptions options) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The standard error manager exits the process on a fatal codec error. A bad fixture argument
  // therefore ends the test run instead of returning.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates and grows buffer itself and stores the final length in size when
  // compression finishes; the buffer is released with free below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  struct Layout {
    int components;
    J_COLOR_SPACE space;
  };
  // Two channels use JCS_UNKNOWN, so the samples are stored as given with no colour conversion.
  // CMYK and YCCK both take four samples given as C, M, Y, K.
  const Layout layout = kind == JpegKind::Grey          ? Layout{1, JCS_GRAYSCALE}
                        : kind == JpegKind::Colour      ? Layout{3, JCS_RGB}
                        : kind == JpegKind::TwoChannels ? Layout{2, JCS_UNKNOWN}
                                                        : Layout{4, JCS_CMYK};  // CMYK, YCCK
  const int components = layout.components;
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = layout.space;
  jpeg_set_defaults(&cinfo);
  // For YCCK the input stays CMYK; only the colour space stored in the stream changes, so the
  // library converts the samples as it writes them.
  if (kind == JpegKind::Ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  // Writes the Adobe marker for four components; its inverted ink convention is what the reader
  // tests assume.
  if (components == 4) cinfo.write_Adobe_marker = TRUE;
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  // One interleaved row, with components samples per pixel.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width * components));
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) row[x * components + c] = sample(x, y, c);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

std::string FlatJpeg(int width, int height, JpegKind kind, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b) {
  return EncodeJpeg(width, height, kind, [&](int, int, int c) {
    // Channel 0 takes r, channel 1 takes g and every later channel takes b, so a four-component
    // picture repeats b for K.
    return c == 0 ? r : c == 1 ? g : b;
  });
}

std::string WithoutQuantTables(const std::string& jpeg) {
  std::string out = jpeg.substr(0, 2);  // SOI
  std::size_t pos = 2;
  // Stops when fewer than four bytes remain for a marker and its length. A segment's length counts
  // its own two length bytes but not the marker, hence 2 + length.
  while (pos + 4 <= jpeg.size()) {
    const auto marker = static_cast<std::uint8_t>(jpeg[pos + 1]);
    const std::size_t length =
        static_cast<std::uint8_t>(jpeg[pos + 2]) << 8 | static_cast<std::uint8_t>(jpeg[pos + 3]);
    if (marker == 0xDA) {  // start of scan: the rest is entropy-coded data
      out += jpeg.substr(pos);
      break;
    }
    // Keeps every segment except DQT, the quantisation tables.
    if (marker != 0xDB) out += jpeg.substr(pos, 2 + length);
    pos += 2 + length;
  }
  return out;
}

}  // namespace zel::testing
