// Writes a picture as a baseline JPEG file: 24-bit pictures in colour, 8-bit pictures in grey
// (the pixel values are the grey levels, whatever colour table the picture has). Quality and
// smoothing go to the codec unchanged: it takes qualities below 1 as 1 and above 100 as 100.
//
// Markers given to the writer (metadata of the source, a comment) follow the codec's own header
// markers, in their order; each payload holds at most jpeg::kMaxMarkerPayload bytes.
//
// A codec failure while writing (a full disk, a folder that went away) does not end the process:
// the writer answers kWriteFailed. The codec's own messages are not shown.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "codec/jpeg_metadata.h"
#include "imagein/dib_image.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"
#include "imageout/write_result.h"

namespace zel {

struct JpegWriteOptions {
  int quality = 80;
  int smoothing = 0;
};

// Writes `picture` (only read), stored either way up. A null progress function never stops.
// kUnsupportedPicture (no file) when the depth is not 8 or 24, the picture is malformed or a
// marker is too long; kStopped when the progress function asked to stop (see CompressJpegRows).
WriteOutcome WriteJpegFile(std::string_view path, const JpegWriteOptions& options,
                           ProgressCallback progress, std::intptr_t userData,
                           const DibImage& picture, std::span<const jpeg::Marker> markers = {});

// Compresses rows that lie top line first, each ((bitDepth x width + 31) / 32) x 4 bytes, as the
// record describes them (width, height, bitDepth 8 or 24). The progress function is asked with
// (row, height) before every row; a non-zero answer stops before that row is written and leaves
// the file as far as the codec had written it out, without its end marker. Results as
// WriteJpegFile; kUnsupportedPicture without a file when `pixels` is shorter than the rows.
WriteOutcome CompressJpegRows(std::string_view path, const JpegWriteOptions& options,
                              std::span<const std::uint8_t> pixels,
                              const PictureInfoRecord& picture, ProgressCallback progress,
                              std::intptr_t userData, std::span<const jpeg::Marker> markers = {});

// A JPEG file written a row at a time, top line first, for a caller that makes the rows as it
// goes. The file takes its name only when Finish succeeds; an object destroyed before that leaves
// whatever stood under the name.
class JpegRowWriter {
 public:
  struct Encoder;  // the codec's state and the file

  JpegRowWriter();
  ~JpegRowWriter();
  JpegRowWriter(const JpegRowWriter&) = delete;
  JpegRowWriter& operator=(const JpegRowWriter&) = delete;

  // Starts the file of a picture of the record's width, height and bitDepth (8 or 24), with its
  // header and the markers. kWritten when rows may follow; otherwise kUnsupportedPicture (no
  // file), kCannotCreate or kWriteFailed.
  WriteOutcome Begin(std::string_view path, const JpegWriteOptions& options,
                     const PictureInfoRecord& picture, std::span<const jpeg::Marker> markers = {});
  // The next row: width x 3 bytes blue, green, red, or width grey levels. False when writing
  // failed; Finish then says why.
  [[nodiscard]] bool WriteRow(const std::uint8_t* row);
  // After the last row: kWritten when the whole file is in place under its name, else
  // kWriteFailed.
  WriteOutcome Finish();

 private:
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace zel
