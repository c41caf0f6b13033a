// Small pieces every plug-in of ours needs: the input source (a file or bytes in memory), the
// info texts, the picture blocks, and progress reporting. Header-only, so that each plug-in stays
// one self-contained library.
//
// Everything here is plain data without destructors: the PNG plug-in keeps these records alive
// across libpng's longjmp, which would skip C++ destructors.
#pragma once

#include <zelresize/spi.h>
#include <zelresize/spi_optional.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelspi {

// The largest pixel block (and working buffer) a plug-in of ours allocates: 1 GiB, the host's
// own limit. Anything larger is a damaged or hostile file as far as we are concerned.
#ifndef ZELSPI_MAX_BLOCK_BYTES
#define ZELSPI_MAX_BLOCK_BYTES (std::uint64_t{1} << 30)
#endif
inline constexpr std::uint64_t kMaxBlockBytes = ZELSPI_MAX_BLOCK_BYTES;

// True when a buffer of width x height samples of `bytesPerPixel` bytes stays within the block
// limit: what a plug-in checks from a header before a library allocates for the picture.
inline bool FitsBlockLimit(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel) {
  if (width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  return width * bytesPerPixel <= kMaxBlockBytes &&
         width * bytesPerPixel * height <= kMaxBlockBytes;
}

// Answers GetPluginInfo from a table of texts: version, description, then pattern/name pairs.
inline int CopyInfoText(const char* const* texts, int count, int infoNo, char* buffer,
                        int bufferLength) {
  if (infoNo < 0 || infoNo >= count || buffer == nullptr || bufferLength <= 0) return 0;
  const std::size_t length = std::strlen(texts[infoNo]);
  const std::size_t n = length < static_cast<std::size_t>(bufferLength - 1)
                            ? length
                            : static_cast<std::size_t>(bufferLength - 1);
  std::memcpy(buffer, texts[infoNo], n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// Where a picture's bytes come from.
struct Source {
  std::FILE* file;
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

// 1 when the source could be opened; a file is positioned at `offset`.
inline int OpenSource(Source* s, const char* source, std::intptr_t offset, unsigned int flags) {
  s->file = nullptr;
  s->data = nullptr;
  s->size = 0;
  s->position = 0;
  if (source == nullptr || offset < 0) return 0;
  switch (flags & ZEL_SPI_INPUT_MASK) {
    case ZEL_SPI_INPUT_FILE:
      s->file = std::fopen(source, "rb");
      if (s->file == nullptr) return 0;
      if (offset != 0 && std::fseek(s->file, static_cast<long>(offset), SEEK_SET) != 0) {
        std::fclose(s->file);
        s->file = nullptr;
        return 0;
      }
      return 1;
    case ZEL_SPI_INPUT_MEMORY:
      s->data = reinterpret_cast<const std::uint8_t*>(source);
      s->size = static_cast<std::size_t>(offset);
      return 1;
    default:
      return 0;
  }
}

// Bytes read, fewer only at the end of the input or on a read error.
inline std::size_t ReadSource(Source* s, void* buffer, std::size_t n) {
  if (s->file != nullptr) return std::fread(buffer, 1, n, s->file);
  const std::size_t left = s->size - s->position;
  const std::size_t take = n < left ? n : left;
  if (take > 0) std::memcpy(buffer, s->data + s->position, take);
  s->position += take;
  return take;
}

// The bytes between the source's position and its end; false when they cannot be known.
inline bool RemainingInput(Source* s, std::uint64_t* bytes) {
  if (s->file == nullptr) {
    *bytes = s->size - s->position;
    return true;
  }
  const long position = std::ftell(s->file);
  if (position < 0 || std::fseek(s->file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(s->file);
  const bool back = std::fseek(s->file, position, SEEK_SET) == 0;
  if (!back || end < position) return false;
  *bytes = static_cast<std::uint64_t>(end - position);
  return true;
}

inline void CloseSource(Source* s) {
  if (s->file != nullptr) std::fclose(s->file);
  s->file = nullptr;
}

// The whole input in memory, for the libraries that decode from a buffer. `owned` is the copy of
// a file's bytes (from malloc), nullptr when the host gave the bytes in memory.
struct WholeInput {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t* owned;
};

inline void FreeWholeInput(WholeInput* in) {
  std::free(in->owned);
  in->owned = nullptr;
  in->data = nullptr;
  in->size = 0;
}

// Reads what is left of an opened source. A file larger than the block limit is refused as damaged
// (no picture we take is stored in that much), so that its length never sizes an allocation.
// ZEL_SPI_OK, ZEL_SPI_READ_ERROR, ZEL_SPI_BAD_DATA or ZEL_SPI_OUT_OF_MEMORY.
inline int ReadWholeSource(Source* s, WholeInput* in) {
  in->data = nullptr;
  in->size = 0;
  in->owned = nullptr;
  if (s->file == nullptr) {
    in->data = s->data + s->position;
    in->size = s->size - s->position;
    return ZEL_SPI_OK;
  }
  const long start = std::ftell(s->file);
  if (start < 0 || std::fseek(s->file, 0, SEEK_END) != 0) return ZEL_SPI_READ_ERROR;
  const long end = std::ftell(s->file);
  if (end < start || std::fseek(s->file, start, SEEK_SET) != 0) return ZEL_SPI_READ_ERROR;
  const auto size = static_cast<std::uint64_t>(end - start);
  if (size > kMaxBlockBytes) return ZEL_SPI_BAD_DATA;
  in->owned =
      static_cast<std::uint8_t*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
  if (in->owned == nullptr) return ZEL_SPI_OUT_OF_MEMORY;
  in->size = static_cast<std::size_t>(size);
  in->data = in->owned;
  if (std::fread(in->owned, 1, in->size, s->file) != in->size) {
    FreeWholeInput(in);
    return ZEL_SPI_READ_ERROR;
  }
  return ZEL_SPI_OK;
}

// Opens the source and reads all of it: the usual start of a plug-in call for the buffer decoders.
inline int ReadWholeInput(const char* source, std::intptr_t offset, unsigned int flags,
                          WholeInput* in) {
  in->data = nullptr;
  in->size = 0;
  in->owned = nullptr;
  Source s;
  if (!OpenSource(&s, source, offset, flags)) return ZEL_SPI_READ_ERROR;
  const int result = ReadWholeSource(&s, in);
  CloseSource(&s);
  return result;
}

// Reads the first bytes of a file by path: IsSupported's signature test. 1 when all `n` bytes
// were there.
inline int ReadFileStart(const char* path, void* buffer, std::size_t n) {
  if (path == nullptr) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return 0;
  const std::size_t got = std::fread(buffer, 1, n, f);
  std::fclose(f);
  return got == n;
}

// A picture being built: the two blocks handed to the host, both from calloc.
struct Picture {
  std::uint8_t* header;
  std::uint8_t* pixels;
  std::size_t stride;  // bytes per stored row
};

inline void FreePicture(Picture* p) {
  std::free(p->header);
  std::free(p->pixels);
  p->header = nullptr;
  p->pixels = nullptr;
}

// Makes a top-down picture (negative biHeight) of the given size and depth with a full colour
// table for depths below 16 bits. ZEL_SPI_OK, ZEL_SPI_BAD_DATA for sizes beyond the limits, or
// ZEL_SPI_OUT_OF_MEMORY.
inline int AllocatePicture(Picture* p, std::uint32_t width, std::uint32_t height,
                           std::uint16_t bitCount) {
  p->header = nullptr;
  p->pixels = nullptr;
  p->stride = 0;
  if (width < 1 || height < 1 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    return ZEL_SPI_BAD_DATA;
  }
  const std::uint64_t stride = (std::uint64_t{width} * bitCount + 31) / 32 * 4;
  if (stride > kMaxBlockBytes || stride * height > kMaxBlockBytes) return ZEL_SPI_BAD_DATA;
  const std::size_t entries = bitCount < 16 ? (std::size_t{1} << bitCount) : 0;
  p->header =
      static_cast<std::uint8_t*>(std::calloc(1, sizeof(ZelSpiBitmapInfoHeader) + 4 * entries));
  p->pixels = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(stride * height), 1));
  if (p->header == nullptr || p->pixels == nullptr) {
    FreePicture(p);
    return ZEL_SPI_OUT_OF_MEMORY;
  }
  p->stride = static_cast<std::size_t>(stride);
  ZelSpiBitmapInfoHeader h{};
  h.biSize = sizeof(ZelSpiBitmapInfoHeader);
  h.biWidth = static_cast<std::int32_t>(width);
  h.biHeight = -static_cast<std::int32_t>(height);
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  std::memcpy(p->header, &h, sizeof h);
  return ZEL_SPI_OK;
}

inline std::uint8_t* ColorTable(Picture* p) { return p->header + sizeof(ZelSpiBitmapInfoHeader); }

inline void SetColor(Picture* p, unsigned index, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue) {
  std::uint8_t* entry = ColorTable(p) + 4 * index;
  entry[0] = blue;
  entry[1] = green;
  entry[2] = red;
  entry[3] = 0;
}

inline void SetDensity(Picture* p, std::int32_t x, std::int32_t y) {
  ZelSpiBitmapInfoHeader h;
  std::memcpy(&h, p->header, sizeof h);
  h.biXPelsPerMeter = x;
  h.biYPelsPerMeter = y;
  std::memcpy(p->header, &h, sizeof h);
}

// Reports progress about a hundred times per picture: (0, total) first, then every step, and
// (total, total) when called with done == total. Non-zero asks the plug-in to stop.
inline int ReportProgress(ZelSpiProgress progress, std::intptr_t userData, std::uint64_t done,
                          std::uint64_t total) {
  if (progress == nullptr || total == 0) return 0;
  const std::uint64_t step = total / 100 > 0 ? total / 100 : 1;
  if (done != total && done % step != 0) return 0;
  const std::uint64_t scale = total / 0x7FFFFFFF + 1;  // keep both figures within int
  return progress(static_cast<int>(done / scale), static_cast<int>(total / scale), userData) != 0;
}

// Colour composited on white: the plug-ins drop alpha this way.
inline std::uint8_t OnWhite(std::uint8_t value, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// A row of blue, green, red, alpha samples made 24-bit on white, as OnWhite does each sample.
// `premultiplied` rows already hold colour times alpha: white then only fills what alpha leaves.
inline void BgraRowOnWhite(const std::uint8_t* in, std::uint8_t* out, std::size_t width,
                           bool premultiplied = false) {
  for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
    for (int c = 0; c < 3; ++c) {
      if (premultiplied) {
        const unsigned v = in[c] + 255u - in[3];
        out[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
      } else {
        out[c] = OnWhite(in[c], in[3]);
      }
    }
  }
}

inline constexpr std::uint64_t kMinProfileBytes = ZEL_SPI_MIN_PROFILE_BYTES;
inline constexpr std::uint64_t kMaxProfileBytes = ZEL_SPI_MAX_PROFILE_BYTES;

// GetPictureProfile's answer for the `size` profile bytes a file holds (none when `bytes` is null
// or `size` 0): a copy from malloc in `*profile`. Bytes too few or too many for a profile are
// damaged data, handed on as no profile with ZEL_SPI_BAD_DATA.
inline int HandOverProfile(const void* bytes, std::uint64_t size, void** profile,
                           std::uint32_t* profileSize) {
  *profile = nullptr;
  *profileSize = 0;
  if (bytes == nullptr || size == 0) return ZEL_SPI_OK;
  if (size < kMinProfileBytes || size > kMaxProfileBytes) return ZEL_SPI_BAD_DATA;
  *profile = std::malloc(static_cast<std::size_t>(size));
  if (*profile == nullptr) return ZEL_SPI_OUT_OF_MEMORY;
  std::memcpy(*profile, bytes, static_cast<std::size_t>(size));
  *profileSize = static_cast<std::uint32_t>(size);
  return ZEL_SPI_OK;
}

// The progress function a plug-in uses when the host passes none: never stops.
inline int NoProgress(int, int, std::intptr_t) { return 0; }

}  // namespace zelspi
