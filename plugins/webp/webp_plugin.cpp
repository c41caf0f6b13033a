// WebP pictures through libwebp.
//
// What the host receives: a 24-bit picture. Alpha is composited on white, as the PNG plug-in does.
// A still picture is decoded in steps as its bytes are handed to libwebp, so that progress is
// reported and a stop is heard; an animation gives its first frame on the full canvas (what a
// viewer shows before it plays), through libwebp's animation decoder, in one step.

#include <webp/decode.h>
#include <webp/demux.h>
#include <zelresize/spi_optional.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "common/spi_frame.h"

namespace {

using zelspi::Picture;
using zelspi::WholeInput;

// "RIFF", a length, "WEBP".
bool HasSignature(const std::uint8_t* bytes, std::size_t size) {
  return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0;
}

struct DemuxerCloser {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

struct Buffer {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using WorkBuffer = std::unique_ptr<std::uint8_t, Buffer>;

struct IDecoderCloser {
  void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};
struct AnimDecoderCloser {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// libwebp's reasons, as the interface's codes.
int FromStatus(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK:
      return ZEL_SPI_OK;
    case VP8_STATUS_OUT_OF_MEMORY:
      return ZEL_SPI_OUT_OF_MEMORY;
    default:
      return ZEL_SPI_BAD_DATA;
  }
}

// The header's facts: the canvas size, alpha, animation. The size is all the host needs to refuse
// a picture before anything is decoded.
int ReadFeatures(const WholeInput& in, WebPBitstreamFeatures* features) {
  if (!HasSignature(in.data, in.size)) return ZEL_SPI_UNSUPPORTED;
  const int result = FromStatus(WebPGetFeatures(in.data, in.size, features));
  if (result != ZEL_SPI_OK) return result;
  if (features->width < 1 || features->height < 1) return ZEL_SPI_BAD_DATA;
  return ZEL_SPI_OK;
}

// How many pieces a still picture's bytes are handed over in: progress after each.
constexpr std::size_t kSteps = 64;

int DecodeStill(const WholeInput& in, const WebPBitstreamFeatures& f, Picture* picture,
                ZelSpiProgress progress, intptr_t userData) {
  const auto width = static_cast<std::uint32_t>(f.width);
  const auto height = static_cast<std::uint32_t>(f.height);
  const int made = zelspi::AllocatePicture(picture, width, height, 24);
  if (made != ZEL_SPI_OK) return made;

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return ZEL_SPI_BAD_DATA;
  WorkBuffer work;
  config.output.is_external_memory = 1;
  if (f.has_alpha) {
    // Within the block limit: the 24-bit block of the same picture passed it with 3 of these 4.
    const std::uint64_t bytes = std::uint64_t{width} * 4 * height;
    if (bytes > zelspi::kMaxBlockBytes) return ZEL_SPI_BAD_DATA;
    work.reset(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(bytes))));
    if (!work) return ZEL_SPI_OUT_OF_MEMORY;
    config.output.colorspace = MODE_BGRA;
    config.output.u.RGBA.rgba = work.get();
    config.output.u.RGBA.stride = static_cast<int>(width * 4);
    config.output.u.RGBA.size = static_cast<std::size_t>(bytes);
  } else {
    config.output.colorspace = MODE_BGR;
    config.output.u.RGBA.rgba = picture->pixels;
    config.output.u.RGBA.stride = static_cast<int>(picture->stride);
    config.output.u.RGBA.size = picture->stride * height;
  }
  std::unique_ptr<WebPIDecoder, IDecoderCloser> decoder(WebPIDecode(nullptr, 0, &config));
  if (!decoder) return ZEL_SPI_OUT_OF_MEMORY;

  if (zelspi::ReportProgress(progress, userData, 0, height)) return ZEL_SPI_CANCELLED;
  const std::size_t step = in.size / kSteps + 1;
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  int reported = 0;
  for (std::size_t given = 0; status == VP8_STATUS_SUSPENDED && given < in.size;) {
    given = in.size - given > step ? given + step : in.size;
    status = WebPIUpdate(decoder.get(), in.data, given);
    int lastRow = 0;
    if (WebPIDecGetRGB(decoder.get(), &lastRow, nullptr, nullptr, nullptr) == nullptr) lastRow = 0;
    // Every row decoded so far, one report each, so that the host's steps keep their spacing.
    for (; reported < lastRow && reported < f.height; ++reported) {
      if (zelspi::ReportProgress(progress, userData, static_cast<std::uint64_t>(reported) + 1,
                                 height)) {
        return ZEL_SPI_CANCELLED;
      }
    }
  }
  if (status == VP8_STATUS_SUSPENDED) return ZEL_SPI_BAD_DATA;  // the bytes ended first
  if (status != VP8_STATUS_OK) return FromStatus(status);
  for (; reported < f.height; ++reported) {
    if (zelspi::ReportProgress(progress, userData, static_cast<std::uint64_t>(reported) + 1,
                               height)) {
      return ZEL_SPI_CANCELLED;
    }
  }
  if (work) {
    for (std::uint32_t y = 0; y < height; ++y) {
      zelspi::BgraRowOnWhite(work.get() + std::size_t{y} * width * 4,
                             picture->pixels + y * picture->stride, width);
    }
  }
  return ZEL_SPI_OK;
}

int DecodeFirstFrame(const WholeInput& in, Picture* picture, ZelSpiProgress progress,
                     intptr_t userData) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return ZEL_SPI_BAD_DATA;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData data{in.data, in.size};
  std::unique_ptr<WebPAnimDecoder, AnimDecoderCloser> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) return ZEL_SPI_BAD_DATA;
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return ZEL_SPI_BAD_DATA;
  const int made = zelspi::AllocatePicture(picture, info.canvas_width, info.canvas_height, 24);
  if (made != ZEL_SPI_OK) return made;
  if (zelspi::ReportProgress(progress, userData, 0, info.canvas_height)) return ZEL_SPI_CANCELLED;
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) return ZEL_SPI_BAD_DATA;
  for (std::uint32_t y = 0; y < info.canvas_height; ++y) {
    zelspi::BgraRowOnWhite(frame + std::size_t{y} * info.canvas_width * 4,
                           picture->pixels + y * picture->stride, info.canvas_width);
  }
  if (zelspi::ReportProgress(progress, userData, info.canvas_height, info.canvas_height)) {
    return ZEL_SPI_CANCELLED;
  }
  return ZEL_SPI_OK;
}

struct Webp {
  static constexpr const char* kInfoTexts[] = {ZEL_SPI_VERSION, "ZelResize WebP reader (libwebp)",
                                               "*.webp", "WebP pictures"};

  static bool Recognises(const char* path) {
    std::uint8_t start[12];
    return zelspi::ReadFileStart(path, start, sizeof start) && HasSignature(start, sizeof start);
  }

  struct Opened {
    zelspi::InputOwner owner;
    WebPBitstreamFeatures features{};
  };

  static int Open(const char* source, intptr_t offset, unsigned int flags, Opened* opened) {
    const int result = zelspi::ReadWholeInput(source, offset, flags, &opened->owner.input);
    return result != ZEL_SPI_OK ? result : ReadFeatures(opened->owner.input, &opened->features);
  }

  static int Describe(const Opened& opened, ZelSpiPictureInfo* info) {
    info->width = opened.features.width;
    info->height = opened.features.height;
    info->bitDepth = 24;
    return ZEL_SPI_OK;
  }

  // WebP has no cheaper reduced decode: the preview is the whole picture.
  static int Decode(Opened& opened, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
    const WebPBitstreamFeatures& features = opened.features;
    // The decoders allocate four bytes a pixel for the canvas (the animation decoder two
    // canvases): a size beyond the block limit is refused here, before they do.
    if (!zelspi::FitsBlockLimit(features.width, features.height, features.has_animation ? 8 : 4)) {
      return ZEL_SPI_BAD_DATA;
    }
    return features.has_animation
               ? DecodeFirstFrame(opened.owner.input, picture, progress, userData)
               : DecodeStill(opened.owner.input, features, picture, progress, userData);
  }

  // The ICCP chunk of an extended file.
  static int Profile(Opened& opened, void** profile, std::uint32_t* size) {
    const WebPData data{opened.owner.input.data, opened.owner.input.size};
    std::unique_ptr<WebPDemuxer, DemuxerCloser> demux(WebPDemux(&data));
    if (!demux) return ZEL_SPI_BAD_DATA;
    if ((WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) == 0) return ZEL_SPI_OK;
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) return ZEL_SPI_OK;
    const int result = zelspi::HandOverProfile(chunk.chunk.bytes, chunk.chunk.size, profile, size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return result;
  }
};

}  // namespace

ZELSPI_ENTRY_POINTS(Webp)
ZELSPI_PROFILE_ENTRY_POINT(Webp)
