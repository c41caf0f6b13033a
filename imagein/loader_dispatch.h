// The loaders: each picks the readers for a file by its extension (compared ignoring letter case)
// and returns a DibImage or a picture's size. The plug-ins are asked before the built-in BMP
// reader, so a plug-in that reads BMP files takes them.
//
//   LoadDibFile     the job's loader: full size; "jpg" and "pmp" by the built-in reader, then the
//                   plug-ins ("jpeg" files too), then "bmp" by the built-in reader.
//   LoadDibPreview  the thumbnail and preview loader: "jpg", "jpeg" and "pmp" decoded reduced to
//                   about `sizeLimit` pixels, then the plug-ins (each on a worker thread), then
//                   "bmp".
//   ReadPictureInfo a picture's size and depth without decoding it.
//
// The loaders clear LoaderError first and leave the code of the last failure in it:
// 1 cancelled, 2 no reader accepted the file, 3 cannot open, 4 out of memory, 5 no size (as a rule
// the file is missing), 6 no "." in the path, 255 a decoder failed. A cancelled built-in decode
// ends the load without asking further readers.
#pragma once

#include <cstdint>
#include <string_view>

#include "imagein/dib_image.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"

namespace zel {

// 1 with `image` filled; 0 with `image` empty and LoaderError telling why. `progress` may be null.
[[nodiscard]] int LoadDibFile(std::string_view path, ProgressCallback progress,
                              std::intptr_t userData, DibImage& image);

// When the plug-ins may still try a file that a built-in reader took up and failed on.
enum class PreviewFallback {
  kUnlessCancelled,  // the thumbnail cache: any failure but a cancel
  kNever,            // the open-album dialog's preview: a damaged "jpg" is not offered to them
};

// As LoadDibFile for previews; `sizeLimit` (pixels, positive) steers the JPEG reduction.
[[nodiscard]] int LoadDibPreview(std::string_view path, ProgressCallback progress,
                                 std::intptr_t userData, DibImage& image, int sizeLimit,
                                 PreviewFallback fallback = PreviewFallback::kUnlessCancelled);

// 1 when a reader filled `record`, else 0. Releases the record's text block before asking any
// reader. Sets no LoaderError.
[[nodiscard]] int ReadPictureInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
