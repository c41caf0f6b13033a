// PNG pictures through libpng, their picture data inflated by ISA-L before libpng sees it
// (idat_stream.h).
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
// A picture that is not interlaced is also handed over a few rows at a time
// (zelresize/spi_optional.h), each row's pixels brought to 24 or 32 bits as GetPicture's colour
// table or composition would make them, so that the host need not hold it whole.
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
#include <zelresize/spi_optional.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/spi_frame.h"
#include "png/idat_stream.h"

namespace {

using zelspi::Picture;
using zelspi::Source;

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
  zelpng::IdatStream chunks;  // what libpng reads of the source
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
  auto* chunks = static_cast<zelpng::IdatStream*>(png_get_io_ptr(png));
  if (zelpng::ReadIdatStream(chunks, data, length) != length) png_error(png, "damaged or cut");
}

// Quiet: the host shows nothing of a plug-in's complaints.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void EndJob(PngJob* job) {
  if (job->png != nullptr) png_destroy_read_struct(&job->png, &job->info, nullptr);
  zelpng::EndIdatStream(&job->chunks);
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
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Checksums would stop nearly every mutated input before the decoder sees it.
  constexpr bool kCheckCrc = false;
  png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#else
  // Critical chunks' CRCs are checked as the chunks are read, faster than libpng does; libpng
  // keeps its check of ancillary chunks, dropping a damaged one.
  constexpr bool kCheckCrc = true;
  png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);
#endif
  zelpng::BeginIdatStream(&job->chunks, &job->source, kCheckCrc);
  png_set_read_fn(job->png, &job->chunks, ReadData);
  // The picture data reaches libpng inflated already, its Adler-32 checked by ISA-L: libpng's zlib
  // need not sum the copy again.
  png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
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
  const std::uint64_t storedRow =
      (std::uint64_t{width} * png_get_channels(png, info) * depth + 7) / 8 + 1;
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

// The colours the picture's 8-bit samples stand for, blue, green, red: a palette picture's
// palette composited on white (entries it lacks are black), else the grey ramp.
void EightBitColours(PngJob* job, std::uint8_t (*colours)[3]) {
  std::memset(colours, 0, 256 * sizeof *colours);
  if (job->layout != kPalette) {
    for (unsigned i = 0; i < 256; ++i) std::memset(colours[i], static_cast<int>(i), 3);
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
    colours[i][0] = c.blue;
    colours[i][1] = c.green;
    colours[i][2] = c.red;
  }
}

void FillColorTable(PngJob* job) {
  std::uint8_t colours[256][3];
  EightBitColours(job, colours);
  for (unsigned i = 0; i < 256; ++i) {
    zelspi::SetColor(&job->picture, i, colours[i][2], colours[i][1], colours[i][0]);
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

int DecodeJob(PngJob* job, ZelSpiProgress progress, intptr_t userData) {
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

// Reads as far as the picture's first row and hands on its profile, if it has one.
int ReadProfile(PngJob* job, void** profile, std::uint32_t* size) {
  if (setjmp(png_jmpbuf(job->png))) return ZEL_SPI_BAD_DATA;
  png_read_info(job->png, job->info);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep bytes = nullptr;
  png_uint_32 length = 0;
  if (!png_get_iCCP(job->png, job->info, &name, &compression, &bytes, &length)) return ZEL_SPI_OK;
  return zelspi::HandOverProfile(bytes, length, profile, size);
}

// A picture read row by row: the job, the colours of its 8-bit samples and the row libpng fills.
struct RowJob {
  PngJob job;
  int form;
  std::uint32_t rowsRead;
  bool failed;
  std::uint8_t colours[256][3];
};

// A pixel of blue, green, red, alpha on white. Most pixels of real pictures are opaque or fully
// transparent, and take no arithmetic.
inline void BgraOnWhite(const std::uint8_t* in, std::uint8_t* out) {
  switch (in[3]) {
    case 255:
      std::memcpy(out, in, 3);
      break;
    case 0:
      std::memset(out, 255, 3);
      break;
    default:
      for (int c = 0; c < 3; ++c) out[c] = zelspi::OnWhite(in[c], in[3]);
  }
}

// Brings the row libpng filled (in `work`) to the form asked for, in `out`: a loop for each layout
// and pixel size, so that each is a plain run over the row.
template <std::size_t kStep>
void ConvertRowTo(RowJob* rows, std::uint8_t* out) {
  const PngJob* job = &rows->job;
  const std::uint8_t* in = job->work;
  const std::uint32_t width = job->width;
  switch (job->layout) {
    case kPalette:
    case kGrey:
      for (std::uint32_t x = 0; x < width; ++x, out += kStep) {
        std::memcpy(out, rows->colours[in[x]], 3);
        if constexpr (kStep == 4) out[3] = 0;
      }
      break;
    case kGreyAlpha:
      for (std::uint32_t x = 0; x < width; ++x, in += 2, out += kStep) {
        std::memset(out, zelspi::OnWhite(in[0], in[1]), 3);
        if constexpr (kStep == 4) out[3] = 0;
      }
      break;
    case kRgb:
      for (std::uint32_t x = 0; x < width; ++x, in += 3, out += kStep) {
        std::memcpy(out, in, 3);
        if constexpr (kStep == 4) out[3] = 0;
      }
      break;
    default:
      for (std::uint32_t x = 0; x < width; ++x, in += 4, out += kStep) {
        BgraOnWhite(in, out);
        if constexpr (kStep == 4) out[3] = 0;
      }
      break;
  }
}

void ConvertRow(RowJob* rows, std::uint8_t* out) {
  if (rows->form == ZEL_SPI_ROWS_BGRX) {
    ConvertRowTo<4>(rows, out);
  } else {
    ConvertRowTo<3>(rows, out);
  }
}

int OpenRows(RowJob* rows, const char* source, intptr_t offset, unsigned flags,
             ZelSpiRowHeader* header) {
  int result = BeginJob(&rows->job, source, offset, flags);
  if (result == ZEL_SPI_OK) result = ReadHeader(&rows->job);
  if (result != ZEL_SPI_OK) return result;
  PngJob* job = &rows->job;
  // Every pass of an interlaced picture touches every row: it is only had whole.
  if (job->passes > 1) return ZEL_SPI_UNSUPPORTED;
  const std::size_t workRow = std::size_t{job->width} * ChannelsOf(job->layout);
  job->work = static_cast<std::uint8_t*>(std::malloc(workRow));
  if (job->work == nullptr) return ZEL_SPI_OUT_OF_MEMORY;
  if (setjmp(png_jmpbuf(job->png))) return ZEL_SPI_BAD_DATA;
  EightBitColours(job, rows->colours);
  header->width = static_cast<std::int32_t>(job->width);
  header->height = static_cast<std::int32_t>(job->height);
  header->xDensity = job->xDensity;
  header->yDensity = job->yDensity;
  // As GetPicture's picture: 8 bits with a colour table of grey levels only.
  bool grey = job->outBits == 8;
  for (const std::uint8_t* c : rows->colours) grey = grey && c[0] == c[1] && c[1] == c[2];
  header->greyLevels = grey ? 1 : 0;
  return ZEL_SPI_OK;
}

int ReadRows(RowJob* rows, std::uint8_t* out, int count, std::intptr_t stride) {
  PngJob* job = &rows->job;
  if (setjmp(png_jmpbuf(job->png))) return ZEL_SPI_BAD_DATA;
  for (int i = 0; i < count; ++i) {
    png_read_row(job->png, job->work, nullptr);
    ConvertRow(rows, out + i * stride);
    ++rows->rowsRead;
  }
  return ZEL_SPI_OK;
}

struct Png {
  static constexpr const char* kInfoTexts[] = {ZEL_SPI_VERSION, "ZelResize PNG reader (libpng)",
                                               "*.png", "PNG pictures"};

  static bool Recognises(const char* path) {
    png_byte signature[8];
    return zelspi::ReadFileStart(path, signature, sizeof signature) &&
           png_sig_cmp(signature, 0, sizeof signature) == 0;
  }

  // The job is plain data (libpng's longjmp skips destructors): it is ended here, outside the
  // functions that set a jump.
  struct Opened {
    PngJob job{};
    Opened() = default;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { EndJob(&job); }
  };
  static int Open(const char* source, intptr_t offset, unsigned int flags, Opened* opened) {
    const int result = BeginJob(&opened->job, source, offset, flags);
    return result != ZEL_SPI_OK ? result : ReadHeader(&opened->job);
  }

  static int Describe(const Opened& opened, ZelSpiPictureInfo* info) {
    const PngJob& job = opened.job;
    if (job.width > 0x7FFFFFFF || job.height > 0x7FFFFFFF) return ZEL_SPI_BAD_DATA;
    info->width = static_cast<std::int32_t>(job.width);
    info->height = static_cast<std::int32_t>(job.height);
    info->xDensity = job.xDensity;
    info->yDensity = job.yDensity;
    info->bitDepth = static_cast<std::int16_t>(job.outBits);
    return ZEL_SPI_OK;
  }

  // PNG has no cheaper reduced decode: the preview is the whole picture.
  static int Decode(Opened& opened, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
    const int result = DecodeJob(&opened.job, progress, userData);
    if (result == ZEL_SPI_OK) *picture = std::exchange(opened.job.picture, Picture{});
    return result;
  }
};

}  // namespace

ZELSPI_ENTRY_POINTS(Png)

extern "C" {

int OpenPictureRows(const char* source, intptr_t offset, unsigned int flags, int form,
                    ZelSpiRowHeader* header, ZelSpiRowReader** reader) {
  if (reader == nullptr) return ZEL_SPI_BAD_DATA;
  *reader = nullptr;
  if (header == nullptr || (form != ZEL_SPI_ROWS_BGR && form != ZEL_SPI_ROWS_BGRX)) {
    return ZEL_SPI_BAD_DATA;
  }
  auto* rows = static_cast<RowJob*>(std::calloc(1, sizeof(RowJob)));
  if (rows == nullptr) return ZEL_SPI_OUT_OF_MEMORY;
  rows->form = form;
  const int result = OpenRows(rows, source, offset, flags, header);
  if (result != ZEL_SPI_OK) {
    EndJob(&rows->job);
    std::free(rows);
    return result;
  }
  *reader = reinterpret_cast<ZelSpiRowReader*>(rows);
  return ZEL_SPI_OK;
}

int ReadPictureRows(ZelSpiRowReader* reader, void* out, int count, intptr_t stride) {
  auto* rows = reinterpret_cast<RowJob*>(reader);
  if (rows == nullptr || out == nullptr || count < 1 || rows->failed ||
      std::uint64_t{rows->rowsRead} + static_cast<unsigned>(count) > rows->job.height) {
    return ZEL_SPI_BAD_DATA;
  }
  const int result = ReadRows(rows, static_cast<std::uint8_t*>(out), count, stride);
  rows->failed = result != ZEL_SPI_OK;
  return result;
}

void ClosePictureRows(ZelSpiRowReader* reader) {
  auto* rows = reinterpret_cast<RowJob*>(reader);
  if (rows == nullptr) return;
  EndJob(&rows->job);
  std::free(rows);
}

// The iCCP chunk, which libpng inflates and checks against the profile's own header.
int GetPictureProfile(const char* source, intptr_t offset, unsigned int flags, void** profile,
                      std::uint32_t* size) {
  if (profile == nullptr || size == nullptr) return ZEL_SPI_BAD_DATA;
  *profile = nullptr;
  *size = 0;
  PngJob job;
  int result = BeginJob(&job, source, offset, flags);
  if (result == ZEL_SPI_OK) result = ReadProfile(&job, profile, size);
  EndJob(&job);
  return result;
}

}  // extern "C"
