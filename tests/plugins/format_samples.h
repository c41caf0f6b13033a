// Small pictures of today's formats, made here with each library's own encoder (libwebp, libtiff,
// libheif) and, for camera raw, a tiny DNG written with libtiff; and each library's own reading of
// them, which the plug-ins are checked against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel::formats {

using Bytes = std::vector<std::uint8_t>;

// Pixels as red, green, blue, alpha, top row first.
struct Rgba {
  int width = 0;
  int height = 0;
  Bytes samples;  // 4 per pixel
  const std::uint8_t* At(int x, int y) const { return &samples[(std::size_t(y) * width + x) * 4]; }
};

// Deterministic pixels: smooth colour ramps with a little noise, and, with `alpha`, a varying
// alpha that includes 0 and 255.
Rgba MakeRgba(int width, int height, bool alpha, std::uint32_t seed);

// An ICC profile of `size` bytes (at least 132) that libraries take as one: an RGB display
// profile's header, no tags, and noise after them.
Bytes MakeIccProfile(std::size_t size);

// ---- WebP ---------------------------------------------------------------------------------
Bytes EncodeWebp(const Rgba& picture, bool lossless, bool keepAlpha);
// The file with `profile` as its ICCP chunk.
Bytes WithWebpProfile(const Bytes& webp, const Bytes& profile);
// Two frames: `first`, then a smaller frame of other colours placed at (2, 2).
Bytes EncodeAnimatedWebp(const Rgba& first);
// libwebp's own reading: the still picture, or an animation's first frame on its canvas.
Rgba DecodeWebp(const Bytes& file);

// ---- TIFF ---------------------------------------------------------------------------------
struct TiffCase {
  const char* name;
  int photometric;                 // PHOTOMETRIC_RGB, _MINISBLACK, _PALETTE, _SEPARATED (CMYK)
  int bitsPerSample;               // 8 or 16 (palette: 8)
  bool alpha = false;              // an unassociated alpha sample
  bool tiled = false;              // 16 x 16 tiles instead of strips
  int rowsPerStrip = 4;            // strips of this many rows
  int orientation = 1;             // ORIENTATION_TOPLEFT, ...
  bool secondPage = false;         // a second, larger page after the first
  const Bytes* profile = nullptr;  // an ICC profile for the first page
  // 16-bit samples as their 8-bit values times 257, so that they mean exactly what 8 bits do,
  // instead of with noise in their low bytes.
  bool exactlyWide = false;
};
// Writes the TIFF to a host path; returns the samples written (per pixel, as stored).
void WriteTiff(const std::string& hostPath, const TiffCase& c, int width, int height);
// libtiff's own RGBA reading of the first page, top row first.
Rgba DecodeTiff(const std::string& hostPath);

// ---- HEIF ---------------------------------------------------------------------------------
enum class HeifCodec { kHevc, kAv1 };
bool CanEncodeHeif(HeifCodec codec);
// `orientation` as EXIF counts it (1 upright, 6 a quarter turn to the right, ...): libheif writes
// the matching rotation and mirror boxes.
Bytes EncodeHeif(const Rgba& picture, HeifCodec codec, int orientation, bool keepAlpha,
                 const Bytes* profile = nullptr);
// libheif's own reading of the primary picture, transformations applied.
Rgba DecodeHeif(const Bytes& file);

// ---- Camera raw ---------------------------------------------------------------------------
struct DngOptions {
  int width = 32;
  int height = 24;
  int orientation = 1;  // TIFF orientation of the raw data
  bool preview = true;  // an 8-bit RGB preview in the first IFD
  int previewWidth = 16;
  int previewHeight = 12;
};
// A DNG: an RGGB mosaic of a colour ramp in a sub-IFD, and the preview (a ramp of its own).
void WriteDng(const std::string& hostPath, const DngOptions& options);
// LibRaw's own development with the camera's white balance to 8-bit sRGB.
Rgba DevelopRaw(const std::string& hostPath);
// LibRaw's own preview: what it hands over as the embedded thumbnail, unturned.
Rgba RawThumbnail(const std::string& hostPath);

// One picture of each of today's formats in a folder (host path): a.webp, b.tif, c.heic (or .avif
// when no HEVC encoder is there), d.avif when an AV1 encoder is, e.dng.
std::vector<std::string> WriteOneOfEach(const std::string& hostFolder);

}  // namespace zel::formats
