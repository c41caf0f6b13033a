// The built-in reader for JPEG files and for PMP files (a JPEG stream behind a 21-byte head whose
// bytes 8..11 give the stream's offset, big-endian). Pictures come out stored downward (negative
// biHeight): 24 bits blue, green, red for colour, 8 bits with a 256-step grey table for
// greyscale. CMYK and YCCK pictures are refused so that the plug-ins may try them.
//
// Each reader takes the file's bytes from a ByteSource (an open file, or memory) and passes over
// them once: the header read that sizes the picture is the start of its decoding. The path forms
// open the file once and read it through a source.
//
// Progress: the function is asked with (k, H) for every decoded line k that is a multiple of
// H / 20, then once with (H, H); pictures of fewer than 20 lines get only (H, H). Any non-zero
// answer stops the read. A null function never stops. Nothing here is shared between threads:
// the progress function travels with each call.
//
// The codec's own messages are not shown. Beyond the pixel block, decoding needs memory only for
// streams of several scans (progressive pictures), which keep every coefficient of the full-size
// picture: a stream that would need more than three times kMaxDibBytes for them, or that has more
// than 500 scans, fails as a codec error (LoaderError 255), so that a hostile file cannot exhaust
// the machine or keep it busy for hours.
#pragma once

#include <cstdint>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"
#include "platform/byte_stream.h"

namespace zel {

// Reads the header of the stream at `streamOffset` and fills `record` with the output size at
// 1/scaleDenominator (1, 2, 4 or 8): width, height, bit depth 8 x components, densities 0; the
// text block is left alone. 1 when the picture is greyscale or three-component colour, 0
// otherwise (the record is filled all the same once the header was read).
[[nodiscard]] int ReadJpegHeader(ByteSource& source, int scaleDenominator,
                                 PictureInfoRecord& record, std::uint64_t streamOffset);

// 1 with `image` filled; 0 with `image` empty and LoaderError set: 2 not a JPEG this reader
// takes (or a picture whose pixel block would exceed kMaxDibBytes), 4 out of memory, 1 stopped,
// 255 the codec failed while decoding; the path form also 3, the file cannot be opened.
[[nodiscard]] int ReadJpegFile(ByteSource& source, ProgressCallback progress,
                               std::intptr_t userData, int scaleDenominator,
                               std::uint64_t streamOffset, DibImage& image);
[[nodiscard]] int ReadJpegFile(std::string_view path, ProgressCallback progress,
                               std::intptr_t userData, int scaleDenominator,
                               std::uint64_t streamOffset, DibImage& image);

// The denominator a preview is decoded at: the smallest of 1, 2, 4, 8 with
// max(width, height) <= d x sizeLimit, else 8. A limit below 1 counts as 1.
int JpegPreviewDenominator(std::int32_t width, std::int32_t height, int sizeLimit);

// As ReadJpegFile, decoding at JpegPreviewDenominator of the full size.
[[nodiscard]] int ReadJpegPreview(ByteSource& source, ProgressCallback progress,
                                  std::intptr_t userData, std::uint64_t streamOffset, int sizeLimit,
                                  DibImage& image);
[[nodiscard]] int ReadJpegPreview(std::string_view path, ProgressCallback progress,
                                  std::intptr_t userData, std::uint64_t streamOffset, int sizeLimit,
                                  DibImage& image);

// PMP files: LoaderError 2 when the file is shorter than its head or its first byte is not 16;
// then as ReadJpegFile / ReadJpegPreview at the stream's offset.
[[nodiscard]] int ReadPmpFile(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                              DibImage& image);
[[nodiscard]] int ReadPmpFile(std::string_view path, ProgressCallback progress,
                              std::intptr_t userData, DibImage& image);
[[nodiscard]] int ReadPmpPreview(ByteSource& source, ProgressCallback progress,
                                 std::intptr_t userData, int sizeLimit, DibImage& image);
[[nodiscard]] int ReadPmpPreview(std::string_view path, ProgressCallback progress,
                                 std::intptr_t userData, int sizeLimit, DibImage& image);

// Size and depth without decoding; 1 with the record filled and its text block released, else 0.
// Neither sets LoaderError.
[[nodiscard]] int ReadJpegInfo(ByteSource& source, PictureInfoRecord& record);
[[nodiscard]] int ReadJpegInfo(std::string_view path, PictureInfoRecord& record);
[[nodiscard]] int ReadPmpInfo(ByteSource& source, PictureInfoRecord& record);
[[nodiscard]] int ReadPmpInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
