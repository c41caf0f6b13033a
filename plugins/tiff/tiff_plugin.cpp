// TIFF pictures through libtiff: the first page, in strips or tiles, of any kind libtiff's RGBA
// reading takes (8- and 16-bit RGB and grey, palette, CMYK, YCbCr, 1-bit and more), and 16-bit
// CMYK, which it does not (deep_cmyk.h).
//
// What the host receives: an 8-bit grey picture (with a grey ramp) for grey pages without alpha,
// else 24 bits. 16-bit samples become 8 bits as libtiff scales them. Alpha is composited on white,
// as the PNG plug-in does; libtiff hands it over premultiplied. The page is read in bands of whole
// strips or tile rows, so that each strip is decoded once and progress is reported per band.
//
// libtiff's own allocations are held to the block limit, and its complaints go to a handler of
// this decode instead of the program's error output.

#include <tiffio.h>
#include <zelresize/spi_optional.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "common/raw_names.h"
#include "common/spi_frame.h"
#include "tiff/deep_cmyk.h"

namespace {

using zelspi::Picture;
using zelspi::Source;

// "II*\0", "MM\0*", and the BigTIFF forms "II+\0", "MM\0+".
bool HasSignature(const std::uint8_t* b) {
  return (b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
         (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43));
}

// The picture's bytes as libtiff reads them: a file from `base` on, or bytes in memory.
struct Stream {
  Source source;
  std::int64_t base;  // where the TIFF starts in the file
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size < 0) return -1;
  auto* s = static_cast<Stream*>(handle);
  return static_cast<tmsize_t>(
      zelspi::ReadSource(&s->source, buffer, static_cast<std::size_t>(size)));
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* s = static_cast<Stream*>(handle);
  Source& source = s->source;
  if (source.file != nullptr) {
    std::int64_t target = static_cast<std::int64_t>(offset);
    if (whence == SEEK_SET) target += s->base;
    if (target < 0 && whence == SEEK_SET) return static_cast<toff_t>(-1);
    if (fseeko(source.file, static_cast<off_t>(target), whence) != 0) {
      return static_cast<toff_t>(-1);
    }
    const off_t at = ftello(source.file);
    return at < s->base ? static_cast<toff_t>(-1) : static_cast<toff_t>(at - s->base);
  }
  std::uint64_t target = 0;
  switch (whence) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = source.position + offset;
      break;
    case SEEK_END:
      target = source.size + offset;
      break;
    default:
      return static_cast<toff_t>(-1);
  }
  // Beyond the end is allowed, as for files: the next read gets nothing.
  source.position = target > source.size ? source.size : static_cast<std::size_t>(target);
  return target;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) {
  auto* s = static_cast<Stream*>(handle);
  if (s->source.file == nullptr) return s->source.size;
  const off_t here = ftello(s->source.file);
  if (here < 0 || fseeko(s->source.file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(s->source.file);
  fseeko(s->source.file, here, SEEK_SET);
  return end > s->base ? static_cast<toff_t>(end - s->base) : 0;
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Quiet: the host shows nothing of a plug-in's complaints.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct StreamOwner {
  Stream stream{};
  ~StreamOwner() { zelspi::CloseSource(&stream.source); }
};

struct RgbaImage {
  TIFFRGBAImage image{};
  bool begun = false;
  ~RgbaImage() {
    if (begun) TIFFRGBAImageEnd(&image);
  }
};

struct Buffer {
  void operator()(std::uint32_t* p) const { _TIFFfree(p); }
};

// The opened first page and what the host is told about it.
struct Page {
  StreamOwner owner;
  TiffFile tiff;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool grey = false;
  std::int32_t xDensity = 0;
  std::int32_t yDensity = 0;
};

int OpenPage(const char* source, intptr_t offset, unsigned flags, Page* page) {
  Stream& stream = page->owner.stream;
  if (!zelspi::OpenSource(&stream.source, source, offset, flags)) return ZEL_SPI_READ_ERROR;
  stream.base = stream.source.file != nullptr ? offset : 0;
  std::uint8_t start[4];
  if (zelspi::ReadSource(&stream.source, start, sizeof start) != sizeof start ||
      !HasSignature(start)) {
    return ZEL_SPI_UNSUPPORTED;
  }
  SeekProc(&stream, 0, SEEK_SET);

  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return ZEL_SPI_OUT_OF_MEMORY;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(zelspi::kMaxBlockBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  // "m": no memory mapping, which our streams do not offer anyway.
  page->tiff.reset(TIFFClientOpenExt("picture", "rm", &stream, ReadProc, WriteProc, SeekProc,
                                     CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
  if (!page->tiff) return ZEL_SPI_BAD_DATA;
  TIFF* tiff = page->tiff.get();

  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width < 1 || height < 1 ||
      width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    return ZEL_SPI_BAD_DATA;
  }
  page->width = width;
  page->height = height;

  std::uint16_t photometric = 0, samples = 1, extra = 0;
  std::uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra, &extraKinds);
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
    page->grey = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                 samples == 1 && extra == 0;
  }

  float xResolution = 0, yResolution = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution) &&
      TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yResolution)) {
    const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : unit == RESUNIT_INCH ? 39.3701 : 0;
    const double x = xResolution * perMetre, y = yResolution * perMetre;
    if (x > 0 && y > 0 && x < 1e9 && y < 1e9) {
      page->xDensity = static_cast<std::int32_t>(x + 0.5);
      page->yDensity = static_cast<std::int32_t>(y + 0.5);
    }
  }
  return ZEL_SPI_OK;
}

// Rows read at once: whole strips, or whole rows of tiles.
std::uint32_t BandRows(TIFF* tiff, std::uint32_t height) {
  std::uint32_t rows = 0;
  if (TIFFIsTiled(tiff)) {
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
  } else {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
  }
  if (rows < 1 || rows > height) rows = height;
  return rows;
}

// Whether libtiff stores the rows of a page with this orientation bottom first when asked for the
// top first: it then fills each band's raster from its last row up.
bool FlippedVertically(std::uint16_t orientation) {
  switch (orientation) {
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
      return true;
    default:
      return false;
  }
}

int DecodePage(Page* page, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
  TIFF* tiff = page->tiff.get();
  const std::uint32_t width = page->width, height = page->height;
  char reason[1024] = {};
  const bool deepCmyk = zeltiff::IsDeepCmyk(tiff);
  if (!deepCmyk && !TIFFRGBAImageOK(tiff, reason)) return ZEL_SPI_BAD_DATA;

  const int made = zelspi::AllocatePicture(picture, width, height, page->grey ? 8 : 24);
  if (made != ZEL_SPI_OK) return made;
  zelspi::SetDensity(picture, page->xDensity, page->yDensity);
  if (deepCmyk) return zeltiff::ReadDeepCmyk(tiff, picture, progress, userData);
  if (page->grey) {
    for (unsigned i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      zelspi::SetColor(picture, i, v, v, v);
    }
  }

  RgbaImage rgba;
  if (!TIFFRGBAImageBegin(&rgba.image, tiff, 0, reason)) return ZEL_SPI_BAD_DATA;
  rgba.begun = true;
  rgba.image.req_orientation = ORIENTATION_TOPLEFT;
  const bool flipped = FlippedVertically(rgba.image.orientation);
  const bool alpha = rgba.image.alpha != 0;

  // Bands within the block limit at four bytes a pixel; a thinner band than a strip costs decoding
  // the strip again, but only for pictures whose strips are too large to hold.
  std::uint32_t band = BandRows(tiff, height);
  while (band > 1 && !zelspi::FitsBlockLimit(width, band, 4)) band /= 2;
  if (!zelspi::FitsBlockLimit(width, band, 4)) return ZEL_SPI_BAD_DATA;
  std::unique_ptr<std::uint32_t, Buffer> raster(static_cast<std::uint32_t*>(
      _TIFFmalloc(static_cast<tmsize_t>(std::uint64_t{width} * band * 4))));
  if (!raster) return ZEL_SPI_OUT_OF_MEMORY;

  if (zelspi::ReportProgress(progress, userData, 0, height)) return ZEL_SPI_CANCELLED;
  for (std::uint32_t row = 0; row < height; row += band) {
    const std::uint32_t rows = height - row < band ? height - row : band;
    rgba.image.row_offset = static_cast<int>(row);
    rgba.image.col_offset = 0;
    if (!TIFFRGBAImageGet(&rgba.image, raster.get(), width, rows)) return ZEL_SPI_BAD_DATA;
    // Where the band lands: from the top, or counted from the bottom for pages stored upwards.
    const std::uint32_t first = flipped ? height - row - rows : row;
    for (std::uint32_t i = 0; i < rows; ++i) {
      const auto* in = reinterpret_cast<const std::uint8_t*>(raster.get() + std::size_t{i} * width);
      std::uint8_t* out = picture->pixels + std::size_t{first + i} * picture->stride;
      if (page->grey) {
        for (std::uint32_t x = 0; x < width; ++x) out[x] = in[4 * x];
      } else {
        // The raster holds red, green, blue, alpha in memory order.
        for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
          std::uint8_t bgra[4] = {in[2], in[1], in[0], alpha ? in[3] : std::uint8_t{255}};
          zelspi::BgraRowOnWhite(bgra, out, 1, true);
        }
      }
    }
    if (zelspi::ReportProgress(progress, userData, row + rows, height)) return ZEL_SPI_CANCELLED;
  }
  return ZEL_SPI_OK;
}

struct Tiff {
  static constexpr const char* kInfoTexts[] = {ZEL_SPI_VERSION, "ZelResize TIFF reader (libtiff)",
                                               "*.tif;*.tiff", "TIFF pictures"};

  // A raw file (many are TIFF inside) is the raw plug-in's.
  static bool Recognises(const char* path) {
    std::uint8_t start[4];
    return zelspi::ReadFileStart(path, start, sizeof start) && HasSignature(start) &&
           !zelspi::HasRawName(path);
  }

  using Opened = Page;
  static int Open(const char* source, intptr_t offset, unsigned int flags, Page* page) {
    return OpenPage(source, offset, flags, page);
  }

  static int Describe(const Page& page, ZelSpiPictureInfo* info) {
    info->width = static_cast<std::int32_t>(page.width);
    info->height = static_cast<std::int32_t>(page.height);
    info->xDensity = page.xDensity;
    info->yDensity = page.yDensity;
    info->bitDepth = page.grey ? 8 : 24;
    return ZEL_SPI_OK;
  }

  // TIFF has no cheaper reduced decode here: the preview is the whole page.
  static int Decode(Page& page, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
    return DecodePage(&page, picture, progress, userData);
  }

  // The first page's ICC profile.
  static int Profile(Page& page, void** profile, std::uint32_t* size) {
    std::uint32_t bytes = 0;
    void* data = nullptr;
    if (!TIFFGetField(page.tiff.get(), TIFFTAG_ICCPROFILE, &bytes, &data)) return ZEL_SPI_OK;
    return zelspi::HandOverProfile(data, bytes, profile, size);
  }
};

}  // namespace

ZELSPI_ENTRY_POINTS(Tiff)
ZELSPI_PROFILE_ENTRY_POINT(Tiff)
