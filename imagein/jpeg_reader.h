// The built-in reader for JPEG files and for PMP files (a JPEG stream behind a 21-byte head whose
// bytes 8..11 give the stream's offset, big-endian). Pictures come out stored downward (negative
// biHeight): 24 bits blue, green, red for colour, 8 bits with a 256-step grey table for
// greyscale. CMYK and YCCK pictures (from print workflows and some scanners) come out as colour
// too, read by the Adobe convention that stores the inks inverted (255 = no ink): through the
// picture's own CMYK profile to sRGB when the caller asks so in the metadata it passes
// (jpeg::SourceMetadata::inksThroughProfile), else red = C x K / 255, green = M x K / 255,
// blue = Y x K / 255 on the stored values, rounded. Other colour spaces are refused so that the
// plug-ins may try them.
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
// The codec's own messages are not shown. A picture of more than `maxPixels` pixels at full size
// is refused (kTooLarge) from its header, before anything is allocated for it. Beyond the pixel
// block, decoding needs memory only for streams of several scans (progressive pictures), which
// keep every coefficient of the full-size picture: a stream that would need more than three times
// kMaxDibBytes for them is refused from its header too (kOverMemoryLimit, as is a picture whose
// pixels would not fit in kMaxDibBytes), and one of more than 100 scans fails as a codec error
// (kDecoderFailure), so that a hostile file cannot keep the machine busy for minutes. A stream far
// too short for the picture its header declares (less than a bit per block of its first scan) is
// refused as kCutShort before anything is allocated for it.
//
// A stream whose data ends before its end marker is decoded as far as it goes (the codec fills
// the rest) and answers kLoadedCutShort: the picture is there, but damaged. One whose data the
// codec found damaged on the way (a data segment that ends early, corrupt or extraneous bytes)
// answers kLoadedDamaged: the codec filled in what it could not read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "codec/jpeg_metadata.h"
#include "imagein/dib_image.h"
#include "imagein/load_result.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"
#include "platform/byte_stream.h"

namespace zel {

// Reads the header of the stream at `streamOffset` and fills `record` with the output size at
// 1/scaleDenominator (1, 2, 4 or 8): width, height, bit depth 8 x components, densities 0; the
// text block is left alone; CMYK and YCCK pictures count as 24 bits, as they come out. 1 when
// the picture is greyscale, three-component colour, CMYK or YCCK, 0
// otherwise (the record is filled all the same once the header was read).
[[nodiscard]] int ReadJpegHeader(ByteSource& source, int scaleDenominator,
                                 PictureInfoRecord& record, std::uint64_t streamOffset);

// kLoaded, kLoadedCutShort or kLoadedDamaged with `image` filled; otherwise `image` stays empty:
// kNotThisFormat for a stream this reader does not take, kTooLarge, kOverMemoryLimit and
// kCutShort (see above), kOutOfMemory, kCancelled when the progress function stopped it,
// kDecoderFailure when the codec failed while decoding; the path forms also kCannotOpen.
// `metadata`, when given, receives the EXIF block, the XMP packet, the comments and the ICC
// profile's chunks of a stream whose header was read, unchecked, and how its inks were read.
LoadResult ReadJpegFile(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                        int scaleDenominator, std::uint64_t streamOffset, DibImage& image,
                        std::uint64_t maxPixels = kDefaultMaxPixels,
                        jpeg::SourceMetadata* metadata = nullptr);
LoadResult ReadJpegFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                        int scaleDenominator, std::uint64_t streamOffset, DibImage& image,
                        std::uint64_t maxPixels = kDefaultMaxPixels);

// What decoding a stream at full size holds: its lines, and the codec's own memory besides them
// (the coefficients of a stream of several scans; 0 for one scan, whose buffers are small).
struct JpegFootprint {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;  // of the lines handed out: 3 colour, 1 grey
  std::uint64_t codecBytes = 0;
};

// From the header of the stream at the start of `source`; nullopt when it cannot be read or the
// reader does not take the picture.
std::optional<JpegFootprint> ReadJpegFootprint(ByteSource& source);

// A JPEG stream read a line at a time, top line first, exactly as ReadJpegFile reads it at full
// size, for a caller that passes the lines on instead of holding the picture.
class JpegRowReader {
 public:
  struct Decoder;  // the codec's state

  JpegRowReader();
  ~JpegRowReader();
  JpegRowReader(const JpegRowReader&) = delete;
  JpegRowReader& operator=(const JpegRowReader&) = delete;

  // Reads the header of the stream at the start of `source` and starts decoding (a stream of
  // several scans is read whole here). kLoaded when lines can be read; otherwise as ReadJpegFile
  // would answer: kNotThisFormat, kTooLarge, kOverMemoryLimit, kCutShort, kDecoderFailure.
  // `metadata` as for ReadJpegFile.
  LoadResult Open(ByteSource& source, std::uint64_t maxPixels,
                  jpeg::SourceMetadata* metadata = nullptr);

  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  // 3: blue, green, red bytes; 1: grey levels.
  int Components() const { return components_; }

  // The next line into `line`, Width() x Components() bytes. False when the codec failed.
  [[nodiscard]] bool ReadLine(std::uint8_t* line);
  // After the last line: kLoaded, kLoadedCutShort when the stream ended before its end marker
  // (the codec filled in the rest), kLoadedDamaged when the codec met damaged data on the way, or
  // kDecoderFailure.
  LoadResult Finish();

 private:
  std::unique_ptr<Decoder> decoder_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  int components_ = 0;
};

// The denominator a preview is decoded at: the smallest of 1, 2, 4, 8 with
// max(width, height) <= d x sizeLimit, else 8. A limit below 1 counts as 1.
int JpegPreviewDenominator(std::int32_t width, std::int32_t height, int sizeLimit);

// As ReadJpegFile, decoding at JpegPreviewDenominator of the full size.
LoadResult ReadJpegPreview(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                           std::uint64_t streamOffset, int sizeLimit, DibImage& image,
                           std::uint64_t maxPixels = kDefaultMaxPixels);
LoadResult ReadJpegPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                           std::uint64_t streamOffset, int sizeLimit, DibImage& image,
                           std::uint64_t maxPixels = kDefaultMaxPixels);

// PMP files: kNotThisFormat when the file is shorter than its head or its first byte is not 16;
// then as ReadJpegFile / ReadJpegPreview at the stream's offset.
LoadResult ReadPmpFile(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                       DibImage& image, std::uint64_t maxPixels = kDefaultMaxPixels);
LoadResult ReadPmpFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                       DibImage& image, std::uint64_t maxPixels = kDefaultMaxPixels);
LoadResult ReadPmpPreview(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                          int sizeLimit, DibImage& image,
                          std::uint64_t maxPixels = kDefaultMaxPixels);
LoadResult ReadPmpPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                          int sizeLimit, DibImage& image,
                          std::uint64_t maxPixels = kDefaultMaxPixels);

// Size and depth without decoding; 1 with the record filled and its text block released, else 0.
[[nodiscard]] int ReadJpegInfo(ByteSource& source, PictureInfoRecord& record);
[[nodiscard]] int ReadJpegInfo(std::string_view path, PictureInfoRecord& record);
[[nodiscard]] int ReadPmpInfo(ByteSource& source, PictureInfoRecord& record);
[[nodiscard]] int ReadPmpInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
