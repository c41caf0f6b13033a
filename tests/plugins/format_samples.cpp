/*
 * Builds the sample files and reference readings for the plug-in tests, each through the format's
 * own library: libwebp, libtiff, libheif and LibRaw. MakeRgba makes a repeatable RGBA pattern from
 * a seed; the Encode and Write functions turn it into WebP (still, animated or with an ICC
 * profile), TIFF pages of many layouts, HEIF or AVIF, and small DNG files with or without an
 * embedded preview. The Decode, DevelopRaw and RawThumbnail functions read files back as RGBA
 * references. Every library failure throws std::runtime_error through Check. WriteOneOfEach puts
 * one file per format into a folder for the command-line tests.
 */
#include "tests/plugins/format_samples.h"

#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zel::formats {
namespace {

// Turns a failed library call into a std::runtime_error carrying the given text, so tests can use
// ASSERT_NO_THROW or let gtest report the exception.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Steps a linear congruential sequence modulo 2^32 and returns the top byte, so one seed gives the
// same bytes on every run and a test can rebuild a written picture from its seed.
struct Noise {
  std::uint32_t state;
  std::uint8_t Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  }
};

}  // namespace

// Red ramps from 0 to 255 across the width and green down the height, each with its low three bits
// flipped by noise; blue grows with x + y and wraps past 255. With width 23, x = 11 gives 2805 /
// 22 = 127 before the flip.
Rgba MakeRgba(int width, int height, bool alpha, std::uint32_t seed) {
  Rgba p{width, height, Bytes(std::size_t(width) * height * 4)};
  Noise noise{seed};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* s = &p.samples[(std::size_t(y) * width + x) * 4];
      // Width or height 1 divides by 1 instead of 0.
      s[0] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1) ^ (noise.Next() & 7));
      s[1] =
          static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1) ^ (noise.Next() & 7));
      s[2] = static_cast<std::uint8_t>((x + y) * 4 + (noise.Next() & 15));
      // Alpha draws one more noise value per pixel from x = 2 on, so an alpha picture's colours
      // differ from the opaque picture made with the same seed.
      s[3] = alpha ? static_cast<std::uint8_t>(x == 0 ? 0 : x == 1 ? 255 : noise.Next()) : 255;
    }
  }
  return p;
}

// ---- WebP ---------------------------------------------------------------------------------

Bytes EncodeWebp(const Rgba& picture, bool lossless, bool keepAlpha) {
  std::uint8_t* output = nullptr;
  std::size_t size = 0;
  const int stride = picture.width * 4;
  if (keepAlpha) {
    size = lossless ? WebPEncodeLosslessRGBA(picture.samples.data(), picture.width, picture.height,
                                             stride, &output)
                    : WebPEncodeRGBA(picture.samples.data(), picture.width, picture.height, stride,
                                     90, &output);
  } else {
    // Without alpha, the fourth byte of each pixel is dropped, giving packed RGB.
    Bytes rgb;
    for (std::size_t i = 0; i < picture.samples.size(); i += 4) {
      rgb.insert(rgb.end(), picture.samples.begin() + i, picture.samples.begin() + i + 3);
    }
    size = lossless ? WebPEncodeLosslessRGB(rgb.data(), picture.width, picture.height,
                                            picture.width * 3, &output)
                    : WebPEncodeRGB(rgb.data(), picture.width, picture.height, picture.width * 3,
                                    90, &output);
  }
  // The encoders report failure as size 0.
  Check(size > 0, "WebP encoding failed");
  // The library's buffer is copied out before it is freed with WebPFree.
  Bytes out(output, output + size);
  WebPFree(output);
  return out;
}

Bytes MakeIccProfile(std::size_t size) {
  // The body is noise seeded by the size, so equal sizes give equal profiles; the size must be at
  // least 132 bytes.
  Bytes profile(size);
  Noise noise{static_cast<std::uint32_t>(size)};
  for (std::uint8_t& b : profile) b = noise.Next();
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) profile[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  const auto put = [&](std::size_t at, const char* text) { std::memcpy(&profile[at], text, 4); };
  // The 128-byte header and the 4-byte tag count after it are zeroed, so the profile declares no
  // tags.
  std::fill(profile.begin(), profile.begin() + 132, 0);
  // The ICC header is big-endian, hence the most significant byte first.
  put32(0, static_cast<std::uint32_t>(size));
  put32(8, 0x02100000);  // version 2.1
  put(12, "mntr");
  put(16, "RGB ");
  put(20, "XYZ ");
  put(36, "acsp");
  put32(68, 0x0000F6D6);  // the D50 white point of the connection space
  put32(72, 0x00010000);
  put32(76, 0x0000D32D);
  return profile;
}

Bytes WithWebpProfile(const Bytes& webp, const Bytes& profile) {
  const WebPData image{webp.data(), webp.size()};
  // The mux and the chunk both copy their data (last argument 1), so the inputs need not outlive
  // them.
  WebPMux* mux = WebPMuxCreate(&image, 1);
  Check(mux != nullptr, "WebP mux");
  const WebPData chunk{profile.data(), profile.size()};
  Check(WebPMuxSetChunk(mux, "ICCP", &chunk, 1) == WEBP_MUX_OK, "WebP ICCP");
  WebPData assembled;
  WebPDataInit(&assembled);
  Check(WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK, "WebP assembled");
  Bytes out(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

Bytes EncodeAnimatedWebp(const Rgba& first) {
  // Two lossless frames, so the first decodes exactly to its RGBA, alpha included.
  WebPAnimEncoderOptions options;
  Check(WebPAnimEncoderOptionsInit(&options), "WebP animation options");
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(first.width, first.height, &options);
  Check(encoder != nullptr, "WebP animation encoder");
  const auto add = [&](const Rgba& frame, int timestamp) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = frame.width;
    picture.height = frame.height;
    WebPPictureImportRGBA(&picture, frame.samples.data(), frame.width * 4);
    Check(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config), "WebP frame");
    WebPPictureFree(&picture);
  };
  add(first, 0);
  // The second frame is opaque and from another seed, so a reader that showed it instead of the
  // first would not match.
  Rgba second = MakeRgba(first.width, first.height, false, 99);
  add(second, 100);
  // A null frame closes the animation at 200 ms, giving the last frame its duration.
  WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr);
  WebPData data;
  WebPDataInit(&data);
  Check(WebPAnimEncoderAssemble(encoder, &data), "WebP animation");
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

Rgba DecodeWebp(const Bytes& file) {
  WebPBitstreamFeatures features;
  Check(WebPGetFeatures(file.data(), file.size(), &features) == VP8_STATUS_OK, "WebP features");
  // For a still picture the feature sizes are the picture's; an animation takes the canvas size
  // below.
  Rgba out{features.width, features.height, {}};
  if (!features.has_animation) {
    int w = 0, h = 0;
    std::uint8_t* pixels = WebPDecodeRGBA(file.data(), file.size(), &w, &h);
    Check(pixels != nullptr, "WebP decoding");
    out.samples.assign(pixels, pixels + std::size_t(w) * h * 4);
    WebPFree(pixels);
    return out;
  }
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  const WebPData data{file.data(), file.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  Check(decoder != nullptr, "WebP animation decoder");
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  // The decoder owns the frame buffer, so it is copied before the decoder is deleted.
  Check(WebPAnimDecoderGetNext(decoder, &frame, &timestamp), "WebP first frame");
  out.width = static_cast<int>(info.canvas_width);
  out.height = static_cast<int>(info.canvas_height);
  out.samples.assign(frame, frame + std::size_t(out.width) * out.height * 4);
  WebPAnimDecoderDelete(decoder);
  return out;
}

// ---- TIFF ---------------------------------------------------------------------------------

namespace {

// One pixel's samples as the case stores them, 16-bit ones with a low byte of their own.
std::vector<std::uint16_t> StoredSamples(const TiffCase& c, const std::uint8_t* rgba, int index) {
  std::vector<std::uint16_t> s;
  // 8-bit cases pass through; exactly wide makes v * 257, otherwise v * 256 plus a low byte from
  // the pixel index, so index 3 gets low byte 111.
  const auto wide = [&](std::uint8_t v) {
    if (c.bitsPerSample != 16) return std::uint16_t{v};
    return static_cast<std::uint16_t>(c.exactlyWide ? v * 257 : v * 256 + (index * 37 & 0xFF));
  };
  switch (c.photometric) {
    case PHOTOMETRIC_MINISBLACK:
      // Grey takes the picture's green channel.
      s.push_back(wide(rgba[1]));
      break;
    case PHOTOMETRIC_PALETTE:
      // Palette index (red + green) mod 256, looked up in the colour map WritePage writes.
      s.push_back(static_cast<std::uint16_t>((rgba[0] + rgba[1]) & 0xFF));
      break;
    case PHOTOMETRIC_SEPARATED:
      // CMYK stores the inverted colours and a black ink of a quarter of the blue.
      s = {wide(static_cast<std::uint8_t>(255 - rgba[0])),
           wide(static_cast<std::uint8_t>(255 - rgba[1])),
           wide(static_cast<std::uint8_t>(255 - rgba[2])),
           wide(static_cast<std::uint8_t>(rgba[2] / 4))};
      break;
    default:
      s = {wide(rgba[0]), wide(rgba[1]), wide(rgba[2])};
  }
  // Alpha always comes last, after the colour samples.
  if (c.alpha) s.push_back(wide(rgba[3]));
  return s;
}

void PutSample(std::uint8_t* at, int bits, std::uint16_t v) {
  if (bits == 16) {
    // 16-bit samples go in the machine's byte order, as libtiff's write calls take them.
    std::memcpy(at, &v, 2);
  } else {
    *at = static_cast<std::uint8_t>(v);
  }
}

void WritePage(TIFF* tiff, const TiffCase& c, int width, int height, std::uint32_t seed) {
  const Rgba picture = MakeRgba(width, height, c.alpha, seed);
  // The sample count per pixel is taken from pixel 0; it is the same for every pixel of a case.
  const int spp = static_cast<int>(StoredSamples(c, picture.At(0, 0), 0).size());
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, c.bitsPerSample);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, c.photometric);
  // Seed 7 is the first page WriteTiff writes, so only that page carries the profile.
  if (c.profile != nullptr && seed == 7) {
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(c.profile->size()),
                 c.profile->data());
  }
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Tiled cases are deflate-compressed and strips LZW-compressed.
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, c.tiled ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, c.orientation);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0f);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // Declared as unassociated alpha; libtiff's RGBA reading hands such alpha back premultiplied.
  if (c.alpha) {
    const std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  if (c.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
  std::vector<std::uint16_t> red(256), green(256), blue(256);
  if (c.photometric == PHOTOMETRIC_PALETTE) {
    for (int i = 0; i < 256; ++i) {
      // Red rises and green falls with the index; 257 spreads each 8-bit level over 16 bits.
      red[i] = static_cast<std::uint16_t>(i * 257);
      green[i] = static_cast<std::uint16_t>((255 - i) * 257);
      blue[i] = static_cast<std::uint16_t>((i * 7 & 0xFF) * 257);
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  // 1 byte per sample at 8 bits, 2 at 16.
  const int bytes = c.bitsPerSample / 8;
  const auto fill = [&](std::uint8_t* out, int x, int y) {
    const std::vector<std::uint16_t> s = StoredSamples(c, picture.At(x, y), y * width + x);
    for (std::size_t i = 0; i < s.size(); ++i) PutSample(out + i * bytes, c.bitsPerSample, s[i]);
  };
  if (c.tiled) {
    const int tile = 16;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
    Bytes buffer(std::size_t(tile) * tile * spp * bytes);
    // Tiles are 16 square; edge tiles stay zero past the picture, so 37 columns give tiles at x 0,
    // 16 and 32, the last holding 5 real columns.
    for (int ty = 0; ty < height; ty += tile) {
      for (int tx = 0; tx < width; tx += tile) {
        std::fill(buffer.begin(), buffer.end(), 0);
        for (int y = ty; y < ty + tile && y < height; ++y) {
          for (int x = tx; x < tx + tile && x < width; ++x) {
            fill(&buffer[(std::size_t(y - ty) * tile + (x - tx)) * spp * bytes], x, y);
          }
        }
        Check(TIFFWriteTile(tiff, buffer.data(), tx, ty, 0, 0) >= 0, "TIFF tile");
      }
    }
  } else {
    // Scanlines are written top to bottom in order, and libtiff groups them into strips of
    // rowsPerStrip rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
    Bytes row(std::size_t(width) * spp * bytes);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) fill(&row[std::size_t(x) * spp * bytes], x, y);
      Check(TIFFWriteScanline(tiff, row.data(), y, 0) >= 0, "TIFF row");
    }
  }
}

}  // namespace

void WriteTiff(const std::string& hostPath, const TiffCase& c, int width, int height) {
  TIFF* tiff = TIFFOpen(hostPath.c_str(), "w");
  Check(tiff != nullptr, "TIFF file");
  // The first page always uses seed 7; a second page, if asked for, is twice as large with seed 8
  // and starts after TIFFWriteDirectory closes the first.
  WritePage(tiff, c, width, height, 7);
  if (c.secondPage) {
    TIFFWriteDirectory(tiff);
    WritePage(tiff, c, width * 2, height * 2, 8);
  }
  TIFFClose(tiff);
}

Rgba DecodeTiff(const std::string& hostPath) {
  TIFF* tiff = TIFFOpen(hostPath.c_str(), "r");
  Check(tiff != nullptr, "TIFF reading");
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
  // Only the first directory is read.
  std::vector<std::uint32_t> raster(std::size_t(w) * h);
  // Asks for top row first whatever the page's orientation; the trailing 0 does not stop on
  // errors.
  Check(TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1,
        "TIFF RGBA reading");
  TIFFClose(tiff);
  Rgba out{static_cast<int>(w), static_cast<int>(h), Bytes(raster.size() * 4)};
  for (std::size_t i = 0; i < raster.size(); ++i) {
    out.samples[i * 4] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
    out.samples[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
    out.samples[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
    out.samples[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
  }
  return out;
}

// ---- HEIF ---------------------------------------------------------------------------------

namespace {

// libheif's codecs stay registered for the test program's whole run, whatever the plug-in's own
// use of libheif does.
void InitHeif() {
  // The static makes heif_init run once for the whole test program; every later call sees its
  // first result.
  static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
  Check(initialised, "libheif");
}

// Calls InitHeif, so CanEncodeHeif and EncodeHeif initialise libheif before their first libheif
// call.
heif_compression_format FormatOf(HeifCodec codec) {
  InitHeif();
  return codec == HeifCodec::kHevc ? heif_compression_HEVC : heif_compression_AV1;
}

// Appends whatever bytes libheif hands over to the Bytes passed as userdata.
heif_error WriteBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

bool CanEncodeHeif(HeifCodec codec) { return heif_have_encoder_for_format(FormatOf(codec)) != 0; }

Bytes EncodeHeif(const Rgba& picture, HeifCodec codec, int orientation, bool keepAlpha,
                 const Bytes* profile) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Check(
      heif_context_get_encoder_for_format(context, FormatOf(codec), &encoder).code == heif_error_Ok,
      "HEIF encoder");
  heif_encoder_set_lossy_quality(encoder, 90);
  // AV1 encoding uses speed 9 through its "speed" parameter.
  if (codec == HeifCodec::kAv1) heif_encoder_set_parameter_integer(encoder, "speed", 9);
  heif_image* image = nullptr;
  const heif_chroma chroma = keepAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  Check(
      heif_image_create(picture.width, picture.height, heif_colorspace_RGB, chroma, &image).code ==
          heif_error_Ok,
      "HEIF image");
  // One interleaved 8-bit plane, three or four channels wide.
  heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8);
  if (profile != nullptr) {
    heif_image_set_raw_color_profile(image, "prof", profile->data(), profile->size());
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = keepAlpha ? 4 : 3;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Rows follow libheif's stride, which may exceed width times channels; with three channels
      // only the first three bytes of each RGBA pixel are copied.
      std::memcpy(plane + std::size_t(y) * stride + std::size_t(x) * channels, picture.At(x, y),
                  channels);
    }
  }
  heif_encoding_options* options = heif_encoding_options_alloc();
  // The orientation is written into the file for readers to apply, not applied to the pixels.
  options->image_orientation = static_cast<heif_orientation>(orientation);
  Check(heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok,
        "HEIF encoding");
  heif_encoding_options_free(options);
  heif_image_release(image);
  heif_encoder_release(encoder);
  Bytes out;
  // The first field is the writer API version; WriteBytes fills out.
  heif_writer writer{1, WriteBytes};
  Check(heif_context_write(context, &writer, &out).code == heif_error_Ok, "HEIF writing");
  heif_context_free(context);
  return out;
}

Rgba DecodeHeif(const Bytes& file) {
  InitHeif();
  heif_context* context = heif_context_alloc();
  // Without copy, the bytes must outlive the context, which is freed before returning.
  Check(
      heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code ==
          heif_error_Ok,
      "HEIF reading");
  heif_image_handle* handle = nullptr;
  heif_context_get_primary_image_handle(context, &handle);
  heif_image* image = nullptr;
  // Always decoded as interleaved RGBA, with default options, so files with and without alpha
  // compare alike.
  Check(
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
              .code == heif_error_Ok,
      "HEIF decoding");
  Rgba out{heif_image_get_width(image, heif_channel_interleaved),
           heif_image_get_height(image, heif_channel_interleaved),
           {}};
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < out.height; ++y) {
    // Each row's first width * 4 bytes are taken, skipping any stride padding.
    out.samples.insert(out.samples.end(), plane + std::size_t(y) * stride,
                       plane + std::size_t(y) * stride + std::size_t(out.width) * 4);
  }
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(context);
  return out;
}

// ---- Camera raw ---------------------------------------------------------------------------

namespace {

void SetDngTags(TIFF* tiff, int orientation) {
  const std::uint8_t version[4] = {1, 4, 0, 0};
  TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Zel Test Camera");
  TIFFSetField(tiff, TIFFTAG_MAKE, "Zel");
  TIFFSetField(tiff, TIFFTAG_MODEL, "Test Camera");
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
  // The camera's colours are linear sRGB: this is sRGB's matrix from XYZ.
  const float matrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f,
                           0.0415f, 0.0557f,  -0.2040f, 1.0570f};
  TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, matrix);
  TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
  // A camera white balance that is not neutral, so that using it shows.
  const float neutral[3] = {0.5f, 1.0f, 0.8f};
  TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
}

// Subfile type 0 marks the full-resolution image: one 16-bit sample per pixel on a
// red-green/green-blue mosaic.
void WriteMosaic(TIFF* tiff, const DngOptions& o) {
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, o.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, o.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803);  // colour filter array
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, o.height);
  const std::uint16_t dimensions[2] = {2, 2};
  TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, dimensions);
  const std::uint8_t pattern[4] = {0, 1, 1, 2};  // red, green / green, blue
  TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
  // White at 65535, far above the largest sample written.
  const std::uint32_t white = 65535;
  TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
  // The scene is MakeRgba's pattern with seed 5 at the raw size.
  const Rgba colours = MakeRgba(o.width, o.height, false, 5);
  std::vector<std::uint16_t> row(o.width);
  for (int y = 0; y < o.height; ++y) {
    for (int x = 0; x < o.width; ++x) {
      // (0, 0) is red, (1, 0) and (0, 1) green, (1, 1) blue, matching the pattern tag.
      const int channel = (y % 2) + (x % 2);  // 0 red, 1 green, 2 blue
      // Samples run from 2000 to 255 * 120 + 2000 = 32600, so none reaches white.
      row[x] = static_cast<std::uint16_t>(colours.At(x, y)[channel] * 120 + 2000);
    }
    Check(TIFFWriteScanline(tiff, row.data(), y, 0) >= 0, "DNG row");
  }
}

}  // namespace

void WriteDng(const std::string& hostPath, const DngOptions& o) {
  TIFF* tiff = TIFFOpen(hostPath.c_str(), "w");
  Check(tiff != nullptr, "DNG file");
  // Without a preview, the raw data is the only directory.
  if (!o.preview) {
    SetDngTags(tiff, o.orientation);
    WriteMosaic(tiff, o);
    TIFFClose(tiff);
    return;
  }
  // The first IFD holds the preview and points at the raw data's IFD, as cameras write them.
  SetDngTags(tiff, o.orientation);
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, o.previewWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, o.previewHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, o.previewHeight);
  const toff_t subIfd = 0;
  // A zero offset for now; libtiff writes the next directory as that sub-IFD and fills in its
  // offset.
  TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, &subIfd);
  // The preview uses seed 11, unrelated to the mosaic's seed 5.
  const Rgba preview = MakeRgba(o.previewWidth, o.previewHeight, false, 11);
  Bytes row(std::size_t(o.previewWidth) * 3);
  for (int y = 0; y < o.previewHeight; ++y) {
    for (int x = 0; x < o.previewWidth; ++x) std::memcpy(&row[x * 3], preview.At(x, y), 3);
    Check(TIFFWriteScanline(tiff, row.data(), y, 0) >= 0, "DNG preview row");
  }
  Check(TIFFWriteDirectory(tiff) == 1, "DNG first IFD");
  WriteMosaic(tiff, o);
  TIFFClose(tiff);
}

namespace {

// libraw_close runs on scope exit, also when a Check throws.
struct RawClose {
  void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};

Rgba FromProcessed(libraw_processed_image_t* image) {
  // Only an 8-bit, three-colour bitmap is accepted, so a compressed thumbnail or a 16-bit result
  // throws.
  Check(image != nullptr && image->type == LIBRAW_IMAGE_BITMAP && image->bits == 8 &&
            image->colors == 3,
        "LibRaw picture");
  Rgba out{image->width, image->height, {}};
  for (std::size_t i = 0; i < std::size_t(image->width) * image->height; ++i) {
    out.samples.insert(out.samples.end(), image->data + i * 3, image->data + i * 3 + 3);
    // LibRaw's RGB gets an opaque alpha to fit the Rgba layout.
    out.samples.push_back(255);
  }
  libraw_dcraw_clear_mem(image);
  return out;
}

}  // namespace

Rgba DevelopRaw(const std::string& hostPath) {
  std::unique_ptr<libraw_data_t, RawClose> raw(libraw_init(0));
  // Camera white balance, output colour 1, 8 bits per sample.
  raw->params.use_camera_wb = 1;
  raw->params.output_color = 1;
  raw->params.output_bps = 8;
  // Open, unpack, develop and make the image must run in this order; each step's failure throws.
  Check(libraw_open_file(raw.get(), hostPath.c_str()) == LIBRAW_SUCCESS, "LibRaw open");
  Check(libraw_unpack(raw.get()) == LIBRAW_SUCCESS, "LibRaw unpack");
  Check(libraw_dcraw_process(raw.get()) == LIBRAW_SUCCESS, "LibRaw development");
  int error = 0;
  return FromProcessed(libraw_dcraw_make_mem_image(raw.get(), &error));
}

Rgba RawThumbnail(const std::string& hostPath) {
  std::unique_ptr<libraw_data_t, RawClose> raw(libraw_init(0));
  Check(libraw_open_file(raw.get(), hostPath.c_str()) == LIBRAW_SUCCESS, "LibRaw open");
  // The thumbnail is unpacked without developing the raw data.
  Check(libraw_unpack_thumb(raw.get()) == LIBRAW_SUCCESS, "LibRaw thumbnail");
  int error = 0;
  return FromProcessed(libraw_dcraw_make_mem_thumb(raw.get(), &error));
}

std::vector<std::string> WriteOneOfEach(const std::string& hostFolder) {
  // 40 by 30, seed 3; the raw file is written with the default DNG options.
  const Rgba picture = MakeRgba(40, 30, false, 3);
  std::vector<std::string> names;
  const auto save = [&](const std::string& name, const Bytes& bytes) {
    // A failed open or short write throws; the file is closed only after both succeed.
    FILE* f = std::fopen((hostFolder + "/" + name).c_str(), "wb");
    Check(f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(),
          "sample file");
    std::fclose(f);
    names.push_back(name);
  };
  save("a.webp", EncodeWebp(picture, false, false));
  // WriteTiff writes the file itself, so the name is recorded here instead of through save.
  WriteTiff(hostFolder + "/b.tif", {"rgb", PHOTOMETRIC_RGB, 16}, 40, 30);
  names.push_back("b.tif");
  // HEIC and AVIF are written only where libheif has the encoder, so callers must take the size of
  // the returned list.
  if (CanEncodeHeif(HeifCodec::kHevc))
    save("c.heic", EncodeHeif(picture, HeifCodec::kHevc, 1, false));
  if (CanEncodeHeif(HeifCodec::kAv1))
    save("d.avif", EncodeHeif(picture, HeifCodec::kAv1, 1, false));
  WriteDng(hostFolder + "/e.dng", {});
  names.push_back("e.dng");
  return names;
}

}  // namespace zel::formats
