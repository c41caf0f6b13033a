/*
 * Turns CMYK TIFF pages of four interleaved 16-bit samples into a 24-bit picture. ReadDeepCmyk
 * reduces the page's orientation to two mirror flags in a Geometry, reports progress zero, then
 * hands over to ReadTiles or ReadStrips according to the page layout. Each of those decodes one
 * strip or tile at a time into a single libtiff buffer, checks that the decoded bytes cover the
 * rows in use, and passes row by row to PutPixels. PutPixels scales each sample to 8 bits, turns
 * inks into light and writes blue, green and red where the flags place the pixel. Progress follows
 * each band of rows, and a cancel stops reading.
 */
#include "tiff/deep_cmyk.h"

#include <cstdint>
#include <memory>

namespace zeltiff {
namespace {

constexpr std::uint16_t kSamples = 4;

// The strip or tile buffer comes from _TIFFmalloc, so it goes back through _TIFFfree.
struct BufferFree {
  void operator()(std::uint8_t* p) const { _TIFFfree(p); }
};

// A 16-bit sample as 8 bits, rounded as libtiff's RGBA reading scales 16-bit RGB.
std::uint32_t To8(std::uint16_t v) { return (std::uint32_t{v} + 128) / 257; }

// Filled once by ReadDeepCmyk and only read by PutPixels to map each stored pixel to its place in
// the top-down picture.
struct Geometry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool mirrored = false;  // right to left
  bool flipped = false;   // bottom to top
};

// `count` pixels of decoded samples (host byte order) from column `x` of stored row `y` into the
// picture, where the orientation puts them.
void PutPixels(const Geometry& g, const std::uint16_t* in, std::uint32_t x, std::uint32_t y,
               std::uint32_t count, zelspi::Picture* picture) {
  const std::uint32_t row = g.flipped ? g.height - 1 - y : y;
  std::uint8_t* line = picture->pixels + std::size_t{row} * picture->stride;
  for (std::uint32_t i = 0; i < count; ++i, in += kSamples) {
    const std::uint32_t column = g.mirrored ? g.width - 1 - (x + i) : x + i;
    // Inks to light as libtiff's RGBA reading does for 8-bit CMYK.
    const std::uint32_t k = 255 - To8(in[3]);
    std::uint8_t* out = line + std::size_t{column} * 3;
    // Output order is blue, green, red: yellow gives blue, magenta green, cyan red. With no ink
    // and no black, k is 255 and the pixel is white; full black makes k 0 and the pixel black. To8
    // rounds, so 65535 becomes 255 and 32896 becomes 128.
    out[0] = static_cast<std::uint8_t>(k * (255 - To8(in[2])) / 255);
    out[1] = static_cast<std::uint8_t>(k * (255 - To8(in[1])) / 255);
    out[2] = static_cast<std::uint8_t>(k * (255 - To8(in[0])) / 255);
  }
}

int ReadStrips(TIFF* tiff, const Geometry& g, zelspi::Picture* picture, ZelSpiProgress progress,
               std::intptr_t userData) {
  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // A missing, zero or oversized rows-per-strip value means the whole page is one strip.
  if (rowsPerStrip < 1 || rowsPerStrip > g.height) rowsPerStrip = g.height;
  if (!zelspi::FitsBlockLimit(g.width, rowsPerStrip, 2 * kSamples)) return ZEL_SPI_BAD_DATA;
  const tmsize_t stripBytes = TIFFStripSize(tiff);
  const std::uint64_t rowBytes = std::uint64_t{g.width} * 2 * kSamples;
  // The strip must hold rowsPerStrip full rows of eight bytes a pixel, or the row offsets below
  // would read past the buffer.
  if (stripBytes <= 0 || static_cast<std::uint64_t>(stripBytes) < rowBytes * rowsPerStrip) {
    return ZEL_SPI_BAD_DATA;
  }
  std::unique_ptr<std::uint8_t, BufferFree> strip(
      static_cast<std::uint8_t*>(_TIFFmalloc(stripBytes)));
  if (!strip) return ZEL_SPI_OUT_OF_MEMORY;
  for (std::uint32_t y = 0; y < g.height; y += rowsPerStrip) {
    // The last strip may be shorter: a height of 10 with 4 rows a strip reads bands of 4, 4 and 2
    // rows.
    const std::uint32_t rows = g.height - y < rowsPerStrip ? g.height - y : rowsPerStrip;
    const tmsize_t got =
        TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y, 0), strip.get(), stripBytes);
    // Only the rows in use must be decoded, so a short last strip is accepted.
    if (got < 0 || static_cast<std::uint64_t>(got) < rowBytes * rows) return ZEL_SPI_BAD_DATA;
    for (std::uint32_t i = 0; i < rows; ++i) {
      const auto* in = reinterpret_cast<const std::uint16_t*>(strip.get() + rowBytes * i);
      PutPixels(g, in, 0, y + i, g.width, picture);
    }
    if (zelspi::ReportProgress(progress, userData, y + rows, g.height)) return ZEL_SPI_CANCELLED;
  }
  return ZEL_SPI_OK;
}

int ReadTiles(TIFF* tiff, const Geometry& g, zelspi::Picture* picture, ZelSpiProgress progress,
              std::intptr_t userData) {
  std::uint32_t tileWidth = 0, tileHeight = 0;
  if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) ||
      !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) ||
      !zelspi::FitsBlockLimit(tileWidth, tileHeight, 2 * kSamples)) {
    return ZEL_SPI_BAD_DATA;
  }
  const tmsize_t tileBytes = TIFFTileSize(tiff);
  // A tile row always spans the full tile width, even where the tile runs past the picture's right
  // edge.
  const std::uint64_t rowBytes = std::uint64_t{tileWidth} * 2 * kSamples;
  if (tileBytes <= 0 || static_cast<std::uint64_t>(tileBytes) < rowBytes * tileHeight) {
    return ZEL_SPI_BAD_DATA;
  }
  std::unique_ptr<std::uint8_t, BufferFree> tile(
      static_cast<std::uint8_t*>(_TIFFmalloc(tileBytes)));
  if (!tile) return ZEL_SPI_OUT_OF_MEMORY;
  for (std::uint32_t y = 0; y < g.height; y += tileHeight) {
    const std::uint32_t rows = g.height - y < tileHeight ? g.height - y : tileHeight;
    for (std::uint32_t x = 0; x < g.width; x += tileWidth) {
      // Tiles on the right edge are clipped: a width of 100 with tiles 64 wide gives 64 columns,
      // then 36.
      const std::uint32_t columns = g.width - x < tileWidth ? g.width - x : tileWidth;
      const tmsize_t got =
          TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, y, 0, 0), tile.get(), tileBytes);
      if (got < 0 || static_cast<std::uint64_t>(got) < rowBytes * rows) return ZEL_SPI_BAD_DATA;
      for (std::uint32_t i = 0; i < rows; ++i) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(tile.get() + rowBytes * i);
        PutPixels(g, in, x, y + i, columns, picture);
      }
    }
    if (zelspi::ReportProgress(progress, userData, y + rows, g.height)) return ZEL_SPI_CANCELLED;
  }
  return ZEL_SPI_OK;
}

}  // namespace

bool IsDeepCmyk(TIFF* tiff) {
  std::uint16_t photometric = 0, bits = 0, samples = 0, planar = 0, inks = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
  // Inkset, bits, samples and planar layout fall back to libtiff's defaults, but the photometric
  // tag must be present.
  return TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) &&
         photometric == PHOTOMETRIC_SEPARATED && inks == INKSET_CMYK && bits == 16 &&
         samples == kSamples && planar == PLANARCONFIG_CONTIG;
}

int ReadDeepCmyk(TIFF* tiff, zelspi::Picture* picture, ZelSpiProgress progress,
                 std::intptr_t userData) {
  Geometry g;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &g.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &g.height);
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  // Only mirroring and flipping are applied. Orientations whose rows and columns are swapped get
  // the same flags as their counterparts, and no transpose is done.
  switch (orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
      g.mirrored = true;
      break;
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
      g.mirrored = g.flipped = true;
      break;
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
      g.flipped = true;
      break;
    default:
      break;
  }
  if (zelspi::ReportProgress(progress, userData, 0, g.height)) return ZEL_SPI_CANCELLED;
  return TIFFIsTiled(tiff) ? ReadTiles(tiff, g, picture, progress, userData)
                           : ReadStrips(tiff, g, picture, progress, userData);
}

}  // namespace zeltiff
