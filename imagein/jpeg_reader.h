// The built-in reader for JPEG files and for PMP files (a JPEG stream behind a 21-byte head whose
// bytes 8..11 give the stream's offset, big-endian). Pictures come out stored downward (negative
// biHeight): 24 bits blue, green, red for colour, 8 bits with a 256-step grey table for
// greyscale. CMYK and YCCK pictures are refused so that the plug-ins may try them.
//
// Progress: the function is asked with (k, H) for every decoded line k that is a multiple of
// H / 20, then once with (H, H); pictures of fewer than 20 lines get only (H, H). Any non-zero
// answer stops the read. A null function never stops. Nothing here is shared between threads:
// the progress function travels with each call.
//
// The codec's own messages go to the standard error stream. Beyond the pixel block, decoding
// needs memory only for streams of several scans (progressive pictures), which keep every
// coefficient of the full-size picture: a stream that would need more than three times
// kMaxDibBytes for them, or that has more than 500 scans, fails as a codec error (LoaderError
// 255), so that a hostile file cannot exhaust the machine or keep it busy for hours.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"

namespace zel {

// Results of DecodeJpegRows.
enum JpegDecodeResult : int {
  kJpegDecoded = 0,
  kJpegStopped = 1,     // the progress function asked to stop
  kJpegCannotOpen = 2,  // the file cannot be opened or positioned
  kJpegCodecError = 3,  // the codec failed, or the stream no longer fits the block
};

// Reads the stream's header at `streamOffset` and fills `record` with the output size at
// 1/scaleDenominator (1, 2, 4 or 8): width, height, bit depth 8 x components, densities 0; the
// text block is left alone. 1 when the picture is greyscale or three-component colour, 0
// otherwise (the record is filled all the same once the header was read). Prints "can't open"
// with the path to the standard error stream when the file cannot be opened.
int ReadJpegHeader(std::string_view path, int scaleDenominator, PictureInfoRecord& record,
                   std::uint32_t streamOffset);

// Decodes the stream into `pixels`, top line first, rows padded to 4 bytes. The block must have
// exactly the size the header read gave (rows x stride); a stream that decodes to another size
// (the file changed in between) is a codec error and nothing is written past the block.
int DecodeJpegRows(std::string_view path, int scaleDenominator, std::span<std::uint8_t> pixels,
                   std::uint32_t streamOffset, ProgressCallback progress, std::intptr_t userData);

// 1 with `image` filled; 0 with `image` empty and LoaderError set: 3 cannot open, 2 not a JPEG
// this reader takes (or a picture whose pixel block would exceed kMaxDibBytes), 4 out of memory,
// 1 stopped, 255 the codec failed while decoding.
int ReadJpegFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                 int scaleDenominator, std::uint32_t streamOffset, DibImage& image);

// The denominator a preview is decoded at: the smallest of 1, 2, 4, 8 with
// max(width, height) <= d x sizeLimit, else 8. A limit below 1 counts as 1.
int JpegPreviewDenominator(std::int32_t width, std::int32_t height, int sizeLimit);

// As ReadJpegFile, decoding at JpegPreviewDenominator of the full size.
int ReadJpegPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                    std::uint32_t streamOffset, int sizeLimit, DibImage& image);

// PMP files: LoaderError 3 when the file cannot be opened, 2 when it is shorter than its head or
// its first byte is not 16; then as ReadJpegFile / ReadJpegPreview at the stream's offset.
int ReadPmpFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                DibImage& image);
int ReadPmpPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                   int sizeLimit, DibImage& image);

// Size and depth without decoding; 1 with the record filled and its text block released, else 0.
// Neither sets LoaderError.
int ReadJpegInfo(std::string_view path, PictureInfoRecord& record);
int ReadPmpInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
