// The loaders: each asks the readers ChooseReaders (imagein/reader_choice.h) picks for a file by
// its name and first bytes, and returns a DibImage or a picture's size. Every path reads a file
// alike: JPEG ("jpg", "jpeg", "jpe", "jfif") and PMP files by the built-in reader, then the
// plug-ins, then BMP files, and files of other names by what their first bytes show. The
// plug-ins are asked before the built-in BMP reader, so a plug-in that reads BMP files takes them.
//
//   LoadDibFile     the job's loader: full size.
//   LoadDibPreview  the thumbnail and preview loader: JPEG pictures decoded reduced to about
//                   `sizeLimit` pixels, the plug-ins each on a worker thread.
//   ReadPictureInfo a picture's size and depth without decoding it.
//
// Each loader answers a LoadResult. When several readers fail, the failure of one that took the
// file up (a damaged JPEG, a picture too large, a plug-in that ran out of memory) is kept over a
// later "not this format" from a reader that did not recognise it. A cancelled built-in decode
// ends the load without asking further readers.
#pragma once

#include <cstdint>
#include <string_view>

#include "codec/jpeg_metadata.h"
#include "imagein/dib_image.h"
#include "imagein/load_result.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"

namespace zel {

// kLoaded (or kLoadedCutShort for a damaged picture that was read as far as it goes) with
// `image` filled; otherwise `image` stays empty and the result says why: kNoSize when the file
// cannot be opened or measured (as a rule it is missing), kNoExtension, or a reader's failure.
// A picture of more than `maxPixels` pixels is refused before it is decoded. `progress` may be
// null. `metadata`, when given, receives what a JPEG file holds of it (see ReadJpegFile).
LoadResult LoadDibFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                       DibImage& image, std::uint64_t maxPixels = kDefaultMaxPixels,
                       jpeg::SourceMetadata* metadata = nullptr);

// When the plug-ins may still try a file that a built-in reader took up and failed on.
enum class PreviewFallback {
  kUnlessCancelled,  // the thumbnail cache: any failure but a cancel
  kNever,            // the open-album dialog's preview: a damaged JPEG is not offered to them
};

// As LoadDibFile for previews, within the default pixel limit; `sizeLimit` (pixels, positive)
// steers the JPEG reduction. A file that cannot be opened gives kCannotOpen here.
LoadResult LoadDibPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                          DibImage& image, int sizeLimit,
                          PreviewFallback fallback = PreviewFallback::kUnlessCancelled);

// 1 when a loader takes the file up: a built-in reader by its name or first bytes, or a plug-in
// that accepts it. Whether the picture inside is whole is not asked. What a folder of pictures
// contributes to an album.
[[nodiscard]] int IsPictureFile(std::string_view path);

// 1 when a reader filled `record`, else 0. Releases the record's text block before asking any
// reader.
[[nodiscard]] int ReadPictureInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
