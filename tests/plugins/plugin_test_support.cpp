/*
 * Places test plug-ins on a temporary drive, reads back what a fake plug-in recorded, builds small
 * BMP and JPEG files, and reads single pixels of a decoded picture for comparisons. PlaceFake and
 * PlaceBuiltPlugin both go through Copy, which makes the folder on the drive and copies a host
 * file into it, and both return the program-side path that the code under test is given. FakeProbe
 * looks each counter function up by name in its opened library on every call, so a missing export
 * yields a fixed sentinel value instead of a call through null. MakeBmp, MakeJpeg and PixelAt do
 * not depend on the rest.
 */
#include "tests/plugins/plugin_test_support.h"

// clang-format off: libjpeg needs <cstdio> before it
#include <jpeglib.h>

#include <cstdio>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace zel::plugintest {
namespace {

namespace fs = std::filesystem;

// The program-side path joins folder and file with a backslash, and HostPath maps it to the real
// file; overwrite_existing lets a test place the same file twice.
void Copy(const testkit::TempDrive& drive, std::string_view folder, std::string_view fileName,
          const fs::path& from) {
  drive.MakeDir(folder);
  std::string relative(folder);
  relative += '\\';
  relative += fileName;
  fs::copy_file(from, drive.HostPath(relative), fs::copy_options::overwrite_existing);
}

// Numbers are written little-endian, as BMP headers store them: the low byte comes first, so Put32
// of 54 writes 36 00 00 00 in hex.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

}  // namespace

std::string PlaceFake(const testkit::TempDrive& drive, std::string_view folder,
                      std::string_view name, std::string_view fileName) {
  // The source is always name + ".spi" in FAKE_PLUGIN_DIR; only the name of the copy can differ.
  std::string target = fileName.empty() ? std::string(name) + ".spi" : std::string(fileName);
  Copy(drive, folder, target, fs::path(FAKE_PLUGIN_DIR) / (std::string(name) + ".spi"));
  return drive.ProgramPath(std::string(folder) + "\\" + target);
}

std::string PlaceBuiltPlugin(const testkit::TempDrive& drive, std::string_view folder,
                             std::string_view hostPath) {
  const fs::path from(hostPath);
  Copy(drive, folder, from.filename().string(), from);
  return drive.ProgramPath(std::string(folder) + "\\" + from.filename().string());
}

FakeProbe::FakeProbe(std::string_view programPath)
    : library_(platform::Library::Open(programPath)) {
  if (!library_.IsOpen()) throw std::runtime_error("FakeProbe: cannot open the plug-in");
}

// Returns -1 when the library exports no FakeCalls, so a missing export can be told apart from
// zero calls.
int FakeProbe::Calls(const char* entryPoint) const {
  auto calls = reinterpret_cast<int (*)(const char*)>(library_.Symbol("FakeCalls"));
  return calls != nullptr ? calls(entryPoint) : -1;
}

// -2 marks a missing FakeLastHandle export.
std::intptr_t FakeProbe::LastHandle() const {
  auto last = reinterpret_cast<std::intptr_t (*)()>(library_.Symbol("FakeLastHandle"));
  return last != nullptr ? last() : -2;
}

unsigned long long FakeProbe::LastThread() const {
  auto last = reinterpret_cast<unsigned long long (*)()>(library_.Symbol("FakeLastThread"));
  // 0 marks a missing FakeLastThread export.
  return last != nullptr ? last() : 0;
}

// Gives the current thread's id as an integer through std::hash; equal ids hash equal within one
// process.
unsigned long long ThisThread() { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }

std::vector<std::uint8_t> MakeBmp(int width, int height, std::uint8_t blue, std::uint8_t green,
                                  std::uint8_t red) {
  // Each pixel row is padded to a multiple of four bytes: width 13 gives 39 bytes, rounded up to
  // 40. The 54-byte header is the 14-byte file header plus the 40-byte info header.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> out(54 + stride * height, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<std::uint32_t>(width));
  // A positive height means the rows are stored bottom-up; every pixel is the same here, so the
  // order does not show.
  Put32(out, 22, static_cast<std::uint32_t>(height));
  Put16(out, 26, 1);
  // One plane at 24 bits a pixel; compression and the remaining header fields stay zero from the
  // vector's fill.
  Put16(out, 28, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &out[54 + y * stride + x * 3];
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  }
  return out;
}

std::vector<std::uint8_t> MakeJpeg(int width, int height) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer with malloc and sets size when compression finishes,
  // which is why the bytes are copied out and the buffer is then released with std::free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < width; ++x) {
      // Red ramps across the picture, green ramps down it, and blue stays at 128: with width 4, x
      // = 2 gives 2 * 255 / 4 = 127.
      row[x * 3] = static_cast<JSAMPLE>(x * 255 / width);
      row[x * 3 + 1] = static_cast<JSAMPLE>(cinfo.next_scanline * 255 / height);
      row[x * 3 + 2] = 128;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Finishing flushes the last data into buffer; only after that is libjpeg's state destroyed.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bgr PixelAt(const DibImage& image, int x, int y) {
  const std::uint8_t* line = image.LineFromTop(static_cast<std::uint32_t>(y));
  const int bits = image.Info().biBitCount;
  // 24-bit lines are read as stored, blue first; the lower depths go through the colour table.
  if (bits == 24) return {line[x * 3], line[x * 3 + 1], line[x * 3 + 2]};
  std::uint8_t index = 0;
  if (bits == 8) {
    index = line[x];
  } else if (bits == 4) {
    // There are two pixels to a byte, with the even one in the high nibble: x = 3 reads the low
    // nibble of byte 1.
    index = static_cast<std::uint8_t>((line[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
  } else if (bits == 1) {
    // There are eight pixels to a byte, with the leftmost in the top bit: x = 10 reads bit 5 of
    // byte 1.
    index = static_cast<std::uint8_t>((line[x / 8] >> (7 - x % 8)) & 1);
  } else {
    throw std::runtime_error("PixelAt: depth not handled by the tests");
  }
  const RgbQuad& c = image.ColorTable()[index];
  return {c.blue, c.green, c.red};
}

}  // namespace zel::plugintest
