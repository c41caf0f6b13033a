// PNG pictures through libpng.
//
// What the host receives:
//  - palette pictures (1, 2, 4 or 8 bits): 8 bits with the palette as colour table;
//  - grey pictures of any depth: 8 bits with a grey ramp (entry i = i, i, i);
//  - RGB pictures: 24 bits.
// 16-bit samples are scaled to 8 bits with rounding; interlaced pictures are deinterlaced.
//
// Alpha is composited on white: the host's pictures and its outputs (JPEG, BMP) have no alpha,
// and a white page is what a picture with holes looks like when printed or shown in an album.
// The composition works on the stored 8-bit values, without gamma correction:
//   c' = (c * a + 255 * (255 - a) + 127) / 255.
// Grey with alpha stays 8-bit grey, RGBA becomes 24 bits, and a palette with transparent entries
// stays 8 bits: its entries are composited, which gives the same colours as compositing pixels.
//
// A picture costs memory only as its rows arrive: rows are decoded straight into the picture
// block, whose pages the system provides when first written, and alpha is composited a row at a
// time (an interlaced picture with alpha keeps its samples whole, which its passes need). A file
// too short to hold the rows its header declares is refused before anything is allocated: deflate
// stands for at most kMostBytesPerByte bytes per stored byte.
//
// libpng reports errors by longjmp. Every function that calls into libpng sets its own recovery
// point, and everything a decode touches lives in a PngJob of plain data reached through a
// pointer, so nothing is skipped by the jump and no local needs to be volatile.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/spi_support.h"

namespace {

using zelspi::Picture;
using zelspi::Source;

const char* const kInfoTexts[] = {ZEL_SPI_VERSION, "ZelResize PNG reader (libpng)", "*.png",
                                  "PNG pictures"};
constexpr int kInfoTextCount = sizeof kInfoTexts / sizeof kInfoTexts[0];

enum Layout : int { kPalette, kGrey, kGreyAlpha, kRgb, kRgba };

int ChannelsOf(int layout) {
  switch (layout) {
    case kGreyAlpha:
      return 2;
    case kRgb:
      return 3;
    case kRgba:
      return 4;
    default:
      return 1;
  }
}

bool HasAlpha(int layout) { return layout == kGreyAlpha || layout == kRgba; }

// A deflate code of two bits at the least (a one-bit length and a one-bit distance) repeats at most
// 258 bytes.
constexpr std::uint64_t kMostBytesPerByte = 258 * 8 / 2;

struct PngJob {
  Source source;
  png_structp png;
  png_infop info;
  Picture picture;
  std::uint8_t* work;  // alpha pictures: the samples before composition, a row or all of them
  std::uint32_t width;
  std::uint32_t height;
  int layout;
  int outBits;
  int passes;
  std::int32_t xDensity;
  std::int32_t yDensity;
};

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (zelspi::ReadSource(source, data, length) != length) png_error(png, "truncated");
}

// Quiet: the host shows nothing of a plug-in's complaints.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void EndJob(PngJob* job) {
  if (job->png != nullptr) png_destroy_read_struct(&job->png, &job->info, nullptr);
  zelspi::CloseSource(&job->source);
  std::free(job->work);
  job->work = nullptr;
  zelspi::FreePicture(&job->picture);
}

int BeginJob(PngJob* job, const char* source, intptr_t offset, unsigned flags) {
  std::memset(job, 0, sizeof *job);
  if (!zelspi::OpenSource(&job->source, source, offset, flags)) return ZEL_SPI_READ_ERROR;
  png_byte signature[8];
  if (zelspi::ReadSource(&job->source, signature, sizeof signature) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return ZEL_SPI_UNSUPPORTED;
  }
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnError, OnWarning);
  if (job->png == nullptr) return ZEL_SPI_OUT_OF_MEMORY;
  job->info = png_create_info_struct(job->png);
  if (job->info == nullptr) return ZEL_SPI_OUT_OF_MEMORY;
  png_set_read_fn(job->png, &job->source, ReadData);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Checksums would stop nearly every mutated input before the decoder sees it.
  png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
  png_set_sig_bytes(job->png, sizeof signature);
  return ZEL_SPI_OK;
}

// Reads the header and chooses the transformations that bring every kind of PNG to one of the
// five layouts above.
int ReadHeader(PngJob* job) {
  if (setjmp(png_jmpbuf(job->png))) return ZEL_SPI_BAD_DATA;
  png_structp png = job->png;
  png_infop info = job->info;
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  // Every row is stored with its filter byte and its packed samples.
  const std::uint64_t storedRow = (std::uint64_t{width} * png_get_channels(png, info) * depth + 7) / 8 + 1;
  std::uint64_t left = 0;
  if (zelspi::RemainingInput(&job->source, &left) &&
      left < storedRow * height / kMostBytesPerByte) {
    return ZEL_SPI_BAD_DATA;
  }
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (depth == 16) png_set_scale_16(png);
  switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      if (depth < 8) png_set_packing(png);
      job->layout = kPalette;
      break;
    case PNG_COLOR_TYPE_GRAY:
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      if (transparency) png_set_tRNS_to_alpha(png);
      job->layout = transparency ? kGreyAlpha : kGrey;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      job->layout = kGreyAlpha;
      break;
    case PNG_COLOR_TYPE_RGB:
      png_set_bgr(png);
      if (transparency) png_set_tRNS_to_alpha(png);
      job->layout = transparency ? kRgba : kRgb;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_bgr(png);
      job->layout = kRgba;
      break;
    default:
      return ZEL_SPI_BAD_DATA;
  }
  job->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::uint64_t{width} * ChannelsOf(job->layout)) {
    return ZEL_SPI_BAD_DATA;
  }
  job->width = width;
  job->height = height;
  job->outBits = job->layout == kRgb || job->layout == kRgba ? 24 : 8;

  png_uint_32 xRes = 0, yRes = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER &&
      xRes <= 0x7FFFFFFF && yRes <= 0x7FFFFFFF) {
    job->xDensity = static_cast<std::int32_t>(xRes);
    job->yDensity = static_cast<std::int32_t>(yRes);
  }
  return ZEL_SPI_OK;
}

void FillColorTable(PngJob* job) {
  Picture* p = &job->picture;
  if (job->layout != kPalette) {
    for (unsigned i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      zelspi::SetColor(p, i, v, v, v);
    }
    return;
  }
  png_colorp palette = nullptr;
  int count = 0;
  if (!png_get_PLTE(job->png, job->info, &palette, &count)) return;
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  if (!png_get_tRNS(job->png, job->info, &alpha, &alphaCount, nullptr)) alphaCount = 0;
  for (int i = 0; i < count && i < 256; ++i) {
    png_color c = palette[i];
    if (i < alphaCount) {
      c.red = zelspi::OnWhite(c.red, alpha[i]);
      c.green = zelspi::OnWhite(c.green, alpha[i]);
      c.blue = zelspi::OnWhite(c.blue, alpha[i]);
    }
    zelspi::SetColor(p, static_cast<unsigned>(i), c.red, c.green, c.blue);
  }
}

// One row of samples with alpha onto white, into the picture's row `y`.
void CompositeRow(PngJob* job, const std::uint8_t* in, std::uint32_t y) {
  std::uint8_t* out = job->picture.pixels + std::size_t{y} * job->picture.stride;
  if (job->layout == kGreyAlpha) {
    for (std::uint32_t x = 0; x < job->width; ++x, in += 2) out[x] = zelspi::OnWhite(in[0], in[1]);
  } else {
    for (std::uint32_t x = 0; x < job->width; ++x, in += 4, out += 3) {
      out[0] = zelspi::OnWhite(in[0], in[3]);
      out[1] = zelspi::OnWhite(in[1], in[3]);
      out[2] = zelspi::OnWhite(in[2], in[3]);
    }
  }
}

int Decode(PngJob* job, ZelSpiProgress progress, intptr_t userData) {
  if (setjmp(png_jmpbuf(job->png))) return ZEL_SPI_BAD_DATA;
  const int made = zelspi::AllocatePicture(&job->picture, job->width, job->height, job->outBits);
  if (made != ZEL_SPI_OK) return made;
  zelspi::SetDensity(&job->picture, job->xDensity, job->yDensity);
  if (job->outBits == 8) FillColorTable(job);

  // Each pass of an interlaced picture adds to the rows the earlier ones left, so its samples are
  // kept whole until the last; a plain picture's row is composited as soon as it is read.
  const bool alpha = HasAlpha(job->layout);
  const bool wholeWork = alpha && job->passes > 1;
  const std::uint64_t workRow = std::uint64_t{job->width} * ChannelsOf(job->layout);
  if (alpha) {
    const std::uint64_t workBytes = wholeWork ? workRow * job->height : workRow;
    if (workBytes > zelspi::kMaxBlockBytes) return ZEL_SPI_BAD_DATA;
    job->work = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(workBytes), 1));
    if (job->work == nullptr) return ZEL_SPI_OUT_OF_MEMORY;
  }

  const std::uint64_t total = std::uint64_t{job->height} * job->passes;
  if (zelspi::ReportProgress(progress, userData, 0, total)) return ZEL_SPI_CANCELLED;
  std::uint64_t done = 0;
  for (int pass = 0; pass < job->passes; ++pass) {
    for (std::uint32_t y = 0; y < job->height; ++y) {
      png_bytep row = !alpha      ? job->picture.pixels + y * job->picture.stride
                      : wholeWork ? job->work + y * workRow
                                  : job->work;
      png_read_row(job->png, row, nullptr);
      if (alpha && !wholeWork) CompositeRow(job, row, y);
      if (zelspi::ReportProgress(progress, userData, ++done, total)) return ZEL_SPI_CANCELLED;
    }
  }
  if (wholeWork) {
    for (std::uint32_t y = 0; y < job->height; ++y) CompositeRow(job, job->work + y * workRow, y);
  }
  return ZEL_SPI_OK;
}

}  // namespace

extern "C" {

int GetPluginInfo(int infoNo, char* buffer, int bufferLength) {
  return zelspi::CopyInfoText(kInfoTexts, kInfoTextCount, infoNo, buffer, bufferLength);
}

int IsSupported(const char* path, intptr_t) {
  png_byte signature[8];
  return zelspi::ReadFileStart(path, signature, sizeof signature) &&
         png_sig_cmp(signature, 0, sizeof signature) == 0;
}

int GetPictureInfo(const char* source, intptr_t offset, unsigned int flags,
                   ZelSpiPictureInfo* info) {
  if (info == nullptr) return ZEL_SPI_BAD_DATA;
  PngJob job;
  int result = BeginJob(&job, source, offset, flags);
  if (result == ZEL_SPI_OK) result = ReadHeader(&job);
  if (result == ZEL_SPI_OK) {
    if (job.width > 0x7FFFFFFF || job.height > 0x7FFFFFFF) {
      result = ZEL_SPI_BAD_DATA;
    } else {
      *info = ZelSpiPictureInfo{};
      info->width = static_cast<std::int32_t>(job.width);
      info->height = static_cast<std::int32_t>(job.height);
      info->xDensity = job.xDensity;
      info->yDensity = job.yDensity;
      info->bitDepth = static_cast<std::int16_t>(job.outBits);
    }
  }
  EndJob(&job);
  return result;
}

int GetPicture(const char* source, intptr_t offset, unsigned int flags, void** headerBlock,
               void** pixelBlock, ZelSpiProgress progress, intptr_t userData) {
  if (headerBlock == nullptr || pixelBlock == nullptr) return ZEL_SPI_BAD_DATA;
  *headerBlock = nullptr;
  *pixelBlock = nullptr;
  PngJob job;
  int result = BeginJob(&job, source, offset, flags);
  if (result == ZEL_SPI_OK) result = ReadHeader(&job);
  if (result == ZEL_SPI_OK)
    result = Decode(&job, progress ? progress : zelspi::NoProgress, userData);
  if (result == ZEL_SPI_OK) {
    *headerBlock = job.picture.header;
    *pixelBlock = job.picture.pixels;
    job.picture.header = nullptr;
    job.picture.pixels = nullptr;
  }
  EndJob(&job);
  return result;
}

// PNG has no cheaper reduced decode: the preview is the whole picture.
int GetPreview(const char* source, intptr_t offset, unsigned int flags, void** headerBlock,
               void** pixelBlock, ZelSpiProgress progress, intptr_t userData) {
  return GetPicture(source, offset, flags, headerBlock, pixelBlock, progress, userData);
}

}  // extern "C"
