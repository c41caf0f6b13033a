// A large RGBA PNG that is small on disk, for plugin_picture.sh: every row alike (transparent, or
// with --pattern a row of colour ramps), deflated at level 9, written a row at a time so that the
// picture is never held whole.
//
//   make-flat-png OUT.png WIDTH HEIGHT [--pattern]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make-flat-png OUT.png WIDTH HEIGHT [--pattern]\n");
    return 2;
  }
  const auto width = static_cast<png_uint_32>(std::strtoul(argv[2], nullptr, 10));
  const auto height = static_cast<png_uint_32>(std::strtoul(argv[3], nullptr, 10));
  const bool pattern = argc > 4 && std::strcmp(argv[4], "--pattern") == 0;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || width == 0 || height == 0) {
    std::perror(argv[1]);
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "make-flat-png: libpng failed\n");
    return 1;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 9);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(std::size_t{width} * 4, 0);
  if (pattern) {
    for (png_uint_32 x = 0; x < width; ++x) {
      png_byte* p = &row[std::size_t{x} * 4];
      p[0] = static_cast<png_byte>(x);
      p[1] = static_cast<png_byte>(x / 3);
      p[2] = static_cast<png_byte>(255 - x / 7);
      p[3] = static_cast<png_byte>(128 + x % 128);
    }
  }
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 ? 0 : 1;
}
