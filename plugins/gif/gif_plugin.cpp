// GIF pictures through giflib.
//
// The host receives the first frame as an 8-bit picture of the logical screen's size with the
// frame's colour map (the local one, else the global one; a grey ramp when the file has neither)
// as colour table. Pixels the frame does not cover take the transparent index when the frame has
// one, else the screen's background index. The transparent index is shown as white, as the PNG
// plug-in composites alpha on white. A frame that does not fit in the logical screen is delivered
// on its own, at its own size. Interlaced frames are put back in line order.
//
// A picture is bounded by what the file holds: LZW data cannot stand for more than
// kMostPixelsPerByte pixels per byte. A frame that would need more bytes than the file has left is
// refused as damaged before anything is allocated for it, and a logical screen larger than the
// rest of the file could paint is not believed: the frame is delivered on its own, so that a few
// bytes declaring a huge screen cannot cost a picture of that size.

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "common/spi_frame.h"

namespace {

using zelspi::Picture;
using zelspi::Source;

int ReadGif(GifFileType* gif, GifByteType* buffer, int length) {
  if (length <= 0) return 0;
  auto* source = static_cast<Source*>(gif->UserData);
  return static_cast<int>(zelspi::ReadSource(source, buffer, static_cast<std::size_t>(length)));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// Every LZW code takes at least two bits (the smallest starting code size plus one) and stands for
// at most 4096 pixels (the longest string a table of 4096 entries can hold).
constexpr std::uint64_t kMostPixelsPerByte = 8 / 2 * 4096;

// The pixels the rest of the source could stand for; unbounded when its length is unknown.
std::uint64_t MostPixelsLeft(Source* source) {
  std::uint64_t bytes = 0;
  if (!zelspi::RemainingInput(source, &bytes) || bytes > UINT64_MAX / kMostPixelsPerByte) {
    return UINT64_MAX;
  }
  return bytes * kMostPixelsPerByte;
}

// The first frame's descriptor, where it lies on the canvas, and its transparent index.
struct Frame {
  std::uint32_t canvasWidth = 0;
  std::uint32_t canvasHeight = 0;
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  int transparent = -1;
};

// Reads up to the first image descriptor. ZEL_SPI_OK with gif->Image describing the frame.
int FindFirstFrame(GifFileType* gif, Frame* frame) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return ZEL_SPI_BAD_DATA;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return ZEL_SPI_BAD_DATA;
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
          frame->transparent = control.TransparentColor;
        }
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return ZEL_SPI_BAD_DATA;
      }
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return ZEL_SPI_BAD_DATA;
      break;
    } else if (type == TERMINATE_RECORD_TYPE) {
      return ZEL_SPI_BAD_DATA;  // a GIF without any picture
    }
  }
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return ZEL_SPI_BAD_DATA;
  const auto width = static_cast<std::uint32_t>(d.Width);
  const auto height = static_cast<std::uint32_t>(d.Height);
  const auto left = static_cast<std::uint32_t>(d.Left);
  const auto top = static_cast<std::uint32_t>(d.Top);
  const std::uint64_t mostPixels = MostPixelsLeft(static_cast<Source*>(gif->UserData));
  if (std::uint64_t{width} * height > mostPixels) return ZEL_SPI_BAD_DATA;
  if (gif->SWidth > 0 && gif->SHeight > 0 &&
      std::uint64_t{static_cast<std::uint32_t>(gif->SWidth)} *
              static_cast<std::uint32_t>(gif->SHeight) <=
          mostPixels &&
      std::uint64_t{left} + width <= static_cast<std::uint32_t>(gif->SWidth) &&
      std::uint64_t{top} + height <= static_cast<std::uint32_t>(gif->SHeight)) {
    frame->canvasWidth = static_cast<std::uint32_t>(gif->SWidth);
    frame->canvasHeight = static_cast<std::uint32_t>(gif->SHeight);
    frame->left = left;
    frame->top = top;
  } else {
    frame->canvasWidth = width;
    frame->canvasHeight = height;
  }
  return ZEL_SPI_OK;
}

void FillColorTable(GifFileType* gif, const Frame& frame, Picture* picture) {
  const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
  if (map != nullptr && map->Colors != nullptr) {
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
      const GifColorType& c = map->Colors[i];
      zelspi::SetColor(picture, static_cast<unsigned>(i), c.Red, c.Green, c.Blue);
    }
  } else {
    for (unsigned i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      zelspi::SetColor(picture, i, v, v, v);
    }
  }
  if (frame.transparent >= 0 && frame.transparent < 256) {
    zelspi::SetColor(picture, static_cast<unsigned>(frame.transparent), 255, 255, 255);
  }
}

int DecodeFrame(GifFileType* gif, const Frame& frame, Picture* picture, ZelSpiProgress progress,
                intptr_t userData) {
  const int made = zelspi::AllocatePicture(picture, frame.canvasWidth, frame.canvasHeight, 8);
  if (made != ZEL_SPI_OK) return made;
  FillColorTable(gif, frame, picture);

  const GifImageDesc& d = gif->Image;
  const auto width = static_cast<std::uint32_t>(d.Width);
  const auto height = static_cast<std::uint32_t>(d.Height);
  if (width != frame.canvasWidth || height != frame.canvasHeight) {
    const int fill = frame.transparent >= 0 ? frame.transparent : gif->SBackGroundColor;
    for (std::uint32_t y = 0; y < frame.canvasHeight; ++y) {
      std::memset(picture->pixels + y * picture->stride, fill & 0xFF, frame.canvasWidth);
    }
  }

  // Interlaced frames store every 8th line from 0, every 8th from 4, every 4th from 2, then
  // every 2nd from 1; a plain frame is one pass of every line.
  static const std::uint32_t kInterlacedStart[] = {0, 4, 2, 1};
  static const std::uint32_t kInterlacedStep[] = {8, 8, 4, 2};
  static const std::uint32_t kPlainStart[] = {0};
  static const std::uint32_t kPlainStep[] = {1};
  const bool interlaced = d.Interlace;
  const std::uint32_t* start = interlaced ? kInterlacedStart : kPlainStart;
  const std::uint32_t* step = interlaced ? kInterlacedStep : kPlainStep;
  const int passes = interlaced ? 4 : 1;

  if (zelspi::ReportProgress(progress, userData, 0, height)) return ZEL_SPI_CANCELLED;
  std::uint64_t done = 0;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = start[pass]; y < height; y += step[pass]) {
      GifPixelType* row =
          picture->pixels + std::size_t{frame.top + y} * picture->stride + frame.left;
      if (DGifGetLine(gif, row, d.Width) == GIF_ERROR) return ZEL_SPI_BAD_DATA;
      if (zelspi::ReportProgress(progress, userData, ++done, height)) return ZEL_SPI_CANCELLED;
    }
  }
  return ZEL_SPI_OK;
}

// Opens the source and the GIF stream and reads up to the first frame.
int OpenFirstFrame(Source* source, const char* path, intptr_t offset, unsigned flags, GifFile* gif,
                   Frame* frame) {
  if (!zelspi::OpenSource(source, path, offset, flags)) return ZEL_SPI_READ_ERROR;
  int error = 0;
  gif->reset(DGifOpen(source, ReadGif, &error));
  if (!*gif) return error == D_GIF_ERR_NOT_GIF_FILE ? ZEL_SPI_UNSUPPORTED : ZEL_SPI_BAD_DATA;
  return FindFirstFrame(gif->get(), frame);
}

struct Gif {
  static constexpr const char* kInfoTexts[] = {ZEL_SPI_VERSION, "ZelResize GIF reader (giflib)",
                                               "*.gif", "GIF pictures"};

  static bool Recognises(const char* path) {
    char signature[6];
    if (!zelspi::ReadFileStart(path, signature, sizeof signature)) return false;
    return std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
  }

  struct Opened {
    zelspi::SourceOwner input;
    GifFile gif;  // closed before the source
    Frame frame;
  };
  static int Open(const char* source, intptr_t offset, unsigned int flags, Opened* opened) {
    return OpenFirstFrame(&opened->input.source, source, offset, flags, &opened->gif,
                          &opened->frame);
  }

  static int Describe(const Opened& opened, ZelSpiPictureInfo* info) {
    info->width = static_cast<std::int32_t>(opened.frame.canvasWidth);
    info->height = static_cast<std::int32_t>(opened.frame.canvasHeight);
    info->bitDepth = 8;
    return ZEL_SPI_OK;
  }

  // GIF has no cheaper reduced decode: the preview is the whole first frame.
  static int Decode(Opened& opened, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
    return DecodeFrame(opened.gif.get(), opened.frame, picture, progress, userData);
  }
};

}  // namespace

ZELSPI_ENTRY_POINTS(Gif)
