/*
 * Optional entry points of ZelResize decoder plug-ins, beyond the five of zelresize/spi.h.
 *
 * The host looks each group up by name when it loads a plug-in; a plug-in that exports none of
 * them is used exactly as before. A group counts only when all of its functions are exported.
 *
 * Rows: a picture handed over a few rows at a time, top line first, so that the host never holds
 * it whole. The host opens the picture, reads its rows in order, and closes it, also when it
 * stops early. A plug-in may answer ZEL_SPI_UNSUPPORTED from OpenPictureRows for a picture it
 * cannot give row by row (an interlaced one, say): the host then asks GetPicture. The rows must
 * hold the pixels GetPicture would deliver, brought to the form asked for.
 *
 * Profile: the ICC colour profile a picture carries, as the bytes of one whole profile.
 *
 * Threads: unlike the five classic functions, these may be called on several threads at once,
 * each thread with its own picture (its own reader); one reader is used by one thread at a time.
 */
#ifndef ZELRESIZE_SPI_OPTIONAL_H
#define ZELRESIZE_SPI_OPTIONAL_H

#include <zelresize/spi.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Row forms a host may ask for. */
#define ZEL_SPI_ROWS_BGR 24  /* 3 bytes a pixel: blue, green, red */
#define ZEL_SPI_ROWS_BGRX 32 /* 4 bytes a pixel: blue, green, red, 0 */

/* A picture being read row by row; what it holds is the plug-in's own. */
typedef struct ZelSpiRowReader ZelSpiRowReader;

typedef struct ZelSpiRowHeader {
  int32_t width;    /* >= 1 */
  int32_t height;   /* >= 1: rows come top line first */
  int32_t xDensity; /* pixels per metre; 0 when the file does not say */
  int32_t yDensity;
  /* 1 when every pixel is a grey level, as in a picture GetPicture hands over in 8 bits or fewer
   * with a colour table of grey levels only; else 0 */
  int32_t greyLevels;
} ZelSpiRowHeader;

/*
 * Opens the picture and reads as far as its first row. `form` is ZEL_SPI_ROWS_BGR or
 * ZEL_SPI_ROWS_BGRX. ZEL_SPI_OK with `*reader` set and `*header` filled; otherwise `*reader` is
 * NULL and the result says why, as GetPicture's would.
 */
ZEL_SPI_EXPORT int OpenPictureRows(const char* source, intptr_t offset, unsigned int flags,
                                   int form, ZelSpiRowHeader* header, ZelSpiRowReader** reader);

/*
 * The next `count` rows (count >= 1) into `rows`, each of width x form / 8 bytes, the start of
 * one row `stride` bytes after the start of the one before. ZEL_SPI_OK, or a failure (damaged
 * data, more rows asked for than are left) after which the reader can only be closed.
 */
ZEL_SPI_EXPORT int ReadPictureRows(ZelSpiRowReader* reader, void* rows, int count, intptr_t stride);

/* Releases everything the reader holds; NULL is allowed. */
ZEL_SPI_EXPORT void ClosePictureRows(ZelSpiRowReader* reader);

/* The lengths of profile the host takes: at least a profile's 128-byte header and its tag count,
 * at most what a JPEG file can carry on (255 chunks of 65519 bytes). */
#define ZEL_SPI_MIN_PROFILE_BYTES 132u
#define ZEL_SPI_MAX_PROFILE_BYTES (255u * 65519u)

/*
 * The picture's ICC profile. ZEL_SPI_OK with `*profile` a block from malloc of `*size` bytes,
 * which the host releases with free(), or with NULL and 0 when the picture carries none; any
 * other result leaves NULL and 0.
 */
ZEL_SPI_EXPORT int GetPictureProfile(const char* source, intptr_t offset, unsigned int flags,
                                     void** profile, uint32_t* size);

typedef int (*ZelSpiOpenPictureRowsFn)(const char*, intptr_t, unsigned int, int, ZelSpiRowHeader*,
                                       ZelSpiRowReader**);
typedef int (*ZelSpiReadPictureRowsFn)(ZelSpiRowReader*, void*, int, intptr_t);
typedef void (*ZelSpiClosePictureRowsFn)(ZelSpiRowReader*);
typedef int (*ZelSpiGetPictureProfileFn)(const char*, intptr_t, unsigned int, void**, uint32_t*);

#ifdef __cplusplus
}
#endif

#endif /* ZELRESIZE_SPI_OPTIONAL_H */
