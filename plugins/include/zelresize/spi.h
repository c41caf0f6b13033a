/*
 * ZelResize decoder plug-in interface (import filters, version text "00IN").
 *
 * A plug-in is a shared library named "*.spi" that exports, with C linkage, the five functions
 * declared below. ZelResize loads every "*.spi" of its plug-in folder at start-up, keeps those
 * whose GetPluginInfo(0, ...) answers exactly "00IN" and that export all five functions, and then
 * offers them, in folder order, every picture it does not read itself. Build a plug-in against
 * this header alone; it needs nothing else of ZelResize.
 *
 * Rules a plug-in must follow:
 *  - Paths are host file-system paths (UTF-8 on Linux), NUL-terminated.
 *  - Results: 0 = success; 1 = stopped because the progress function answered non-zero;
 *    any other value = failure (ZEL_SPI_* codes below are suggestions).
 *  - GetPicture/GetPreview hand back two blocks obtained with malloc (or calloc/realloc); the
 *    host releases them with free(), also when it refuses them. On any result but 0 the plug-in
 *    should leave both outputs NULL (the host frees whatever is not NULL).
 *      header block: a ZelSpiBitmapInfoHeader (biSize >= 40) followed by the colour table of
 *        4-byte entries blue, green, red, 0. For depths below 16 bits it holds biClrUsed entries,
 *        or 2^biBitCount entries when biClrUsed is 0.
 *      pixel block: |biHeight| rows of ((biWidth * biBitCount + 31) / 32) * 4 bytes.
 *        biHeight > 0 stores the bottom line first, biHeight < 0 the top line first.
 *        24-bit pixels are blue, green, red.
 *    The host checks the header before it uses either block and refuses pictures it cannot
 *    trust (width < 1, height 0, unknown depth, compression other than none, more than 1 GiB of
 *    pixels), treating them as a failed decode.
 *  - The progress function is called with (current, total, userData); a non-zero answer asks the
 *    plug-in to stop, release what it allocated and return 1. It is never NULL.
 *  - All functions may be called from a thread other than the one that loaded the plug-in, one
 *    call at a time.
 */
#ifndef ZELRESIZE_SPI_H
#define ZELRESIZE_SPI_H

#include <stdint.h>

#if defined(_WIN32)
#define ZEL_SPI_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define ZEL_SPI_EXPORT __attribute__((visibility("default")))
#else
#define ZEL_SPI_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version text GetPluginInfo(0, ...) answers. */
#define ZEL_SPI_VERSION "00IN"

/* Results of GetPicture, GetPreview and GetPictureInfo. */
#define ZEL_SPI_OK 0
#define ZEL_SPI_CANCELLED 1
#define ZEL_SPI_UNSUPPORTED (-1)
#define ZEL_SPI_OUT_OF_MEMORY 4
#define ZEL_SPI_BAD_DATA 5
#define ZEL_SPI_READ_ERROR 6

/* Low three bits of `flags`: where the picture comes from. */
#define ZEL_SPI_INPUT_MASK 7u
#define ZEL_SPI_INPUT_FILE 0u   /* `source` is a path; `offset` is where the picture starts */
#define ZEL_SPI_INPUT_MEMORY 1u /* `source` points at the bytes; `offset` is their count */

typedef int (*ZelSpiProgress)(int current, int total, intptr_t userData);

/* The 40-byte bitmap header at the start of a header block (little-endian, as in BMP files). */
typedef struct ZelSpiBitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} ZelSpiBitmapInfoHeader;

/* What GetPictureInfo fills. The host relies on width and height only. */
typedef struct ZelSpiPictureInfo {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  int32_t xDensity;
  int32_t yDensity;
  int16_t bitDepth;
  /* Descriptive text (NUL-terminated, obtained with malloc and freed by the host), or NULL. */
  char* text;
} ZelSpiPictureInfo;

/*
 * infoNo 0: the interface version text ("00IN"); 1: a short description of the plug-in;
 * 2k+2: a file pattern ("*.png"); 2k+3: the name of that file kind. Copies at most
 * bufferLength - 1 bytes and a terminating zero; answers the number of bytes copied, 0 when
 * infoNo is out of range.
 */
ZEL_SPI_EXPORT int GetPluginInfo(int infoNo, char* buffer, int bufferLength);

/* Non-zero when the plug-in reads this file. `fileHandle` is the file opened for reading by the
 * host (a descriptor on Linux), positioned at its start; the plug-in may use it or the path. */
ZEL_SPI_EXPORT int IsSupported(const char* path, intptr_t fileHandle);

ZEL_SPI_EXPORT int GetPictureInfo(const char* source, intptr_t offset, unsigned int flags,
                                  ZelSpiPictureInfo* info);

ZEL_SPI_EXPORT int GetPicture(const char* source, intptr_t offset, unsigned int flags,
                              void** headerBlock, void** pixelBlock, ZelSpiProgress progress,
                              intptr_t userData);

/* Like GetPicture, but may deliver a reduced picture quickly; a plug-in without a faster way
 * simply decodes the whole picture. */
ZEL_SPI_EXPORT int GetPreview(const char* source, intptr_t offset, unsigned int flags,
                              void** headerBlock, void** pixelBlock, ZelSpiProgress progress,
                              intptr_t userData);

/* Pointer types for hosts that look the functions up at run time. */
typedef int (*ZelSpiGetPluginInfoFn)(int, char*, int);
typedef int (*ZelSpiIsSupportedFn)(const char*, intptr_t);
typedef int (*ZelSpiGetPictureInfoFn)(const char*, intptr_t, unsigned int, ZelSpiPictureInfo*);
typedef int (*ZelSpiGetPictureFn)(const char*, intptr_t, unsigned int, void**, void**,
                                  ZelSpiProgress, intptr_t);

#ifdef __cplusplus
}
#endif

#endif /* ZELRESIZE_SPI_H */
