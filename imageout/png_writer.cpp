/*
 * Encodes a checked 1-, 4-, 8- or 24-bit picture as 8-bit RGB PNG through libpng, into a
 * replacement file that takes its name only on Commit. PngEncoder holds libpng's structures and
 * the file: Start writes the header, Row one converted row at a time from the top, Finish the end.
 * A libpng error jumps back into whichever of these armed its recovery point, which then answers
 * false instead of unwinding WritePngFile's locals.
 */
#include "imageout/png_writer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <vector>

#include "imageout/rgb_rows.h"
#include "platform/host.h"

namespace zel {
namespace {

// Everything libpng's calls touch, reached through one pointer, so that its longjmp on an error
// skips nothing with a destructor: each member that calls libpng arms its own recovery point.
struct PngEncoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  platform::File* file = nullptr;
  // Set only by Write, so a failed file write can be told apart from libpng's other failures.
  bool writeFailed = false;

  ~PngEncoder() {
    // Releases both structures, however far Start got.
    if (png != nullptr) png_destroy_write_struct(&png, &info);
  }

  static void Write(png_structp png, png_bytep data, size_t length) {
    auto* self = static_cast<PngEncoder*>(png_get_io_ptr(png));
    if (!self->file->Write(data, length)) {
      self->writeFailed = true;
      // png_error ends in OnError's longjmp, so control goes back to the recovery point of the
      // Start, Row or Finish in progress.
      png_error(png, "write failed");
    }
  }
  static void Flush(png_structp) {}
  // Always jumps to the armed recovery point; warnings are ignored by OnWarning.
  static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
  static void OnWarning(png_structp, png_const_charp) {}

  bool Start(const DibImage& picture, int compression) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (png == nullptr) return false;
    info = png_create_info_struct(png);
    if (info == nullptr) return false;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, this, Write, Flush);
    png_set_compression_level(png, compression);
    // Eight bits per channel, RGB, no interlacing: every accepted depth is widened to three
    // samples per pixel by RgbRowFromTop.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), picture.AbsHeight(), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const BitmapInfoHeader& h = picture.Info();
    // A zero or negative density on either axis writes no pHYs chunk.
    if (h.biXPelsPerMeter > 0 && h.biYPelsPerMeter > 0) {
      png_set_pHYs(png, info, static_cast<png_uint_32>(h.biXPelsPerMeter),
                   static_cast<png_uint_32>(h.biYPelsPerMeter), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    return true;
  }

  // Kept out of line so that the caller's loop variables live outside the recovery point's frame.
  [[gnu::noinline]] bool Row(png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
  }

  bool Finish() {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, nullptr);
    return true;
  }
};

}  // namespace

WriteOutcome WritePngFile(std::string_view path, int compression, ProgressCallback progress,
                          std::intptr_t userData, const DibImage& picture) {
  const std::optional<DibLayout> layout = RgbWritableLayout(picture);
  if (!layout) return WriteResult::kUnsupportedPicture;
  if (progress == nullptr) progress = NoProgress;
  std::vector<std::uint8_t> row;
  try {
    row.resize(std::size_t{layout->width} * 3);
  } catch (const std::bad_alloc&) {
    return WriteResult::kOutOfMemory;
  }

  platform::ReplacementFile out = platform::ReplacementFile::Begin(path);
  if (!out.IsOpen()) return {WriteResult::kCannotCreate, out.LastError()};
  PngEncoder encoder;
  encoder.file = &out.file();
  // Levels outside 0 to 9 are clamped, so 12 becomes 9 and -1 becomes 0.
  bool written = encoder.Start(picture, std::clamp(compression, kPngFastest, kPngSmallest));
  for (std::uint32_t y = 0; written && y < layout->rows; ++y) {
    if (progress(static_cast<int>(y), static_cast<int>(layout->rows), userData) != 0) {
      return WriteResult::kStopped;  // the replacement file is removed unnamed
    }
    RgbRowFromTop(picture, y, row.data());
    written = encoder.Row(row.data());
  }
  written = written && encoder.Finish();
  // png stays null only when png_create_write_struct failed, which is taken as lack of memory.
  if (!written && !encoder.writeFailed && encoder.png == nullptr) return WriteResult::kOutOfMemory;
  if (!written || !out.Commit()) return {WriteResult::kWriteFailed, out.LastError()};
  return WriteResult::kWritten;
}

}  // namespace zel
