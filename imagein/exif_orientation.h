// How a picture file says its pixels are to be turned to be seen upright, read from its EXIF
// block alone: the markers before a JPEG stream's first scan are walked, and nothing is decoded,
// so that listing a folder of camera photos costs a few small reads per file.
#pragma once

#include <string_view>

#include "platform/byte_stream.h"

namespace zel {

struct PictureOrientation {
  // The EXIF Orientation (1..8); 0 for a picture without one, with a value outside 1..8, or
  // whose block is damaged, all of which count as upright.
  int orientation = 0;
  // The EXIF block points outside itself, so its Orientation could not be trusted.
  bool damagedExif = false;
};

// From the first EXIF block (APP1) of the JPEG stream at the start of `source`. A stream that is
// not a JPEG, or whose markers end or break before one, has none.
PictureOrientation ReadJpegOrientation(ByteSource& source);

// From the file at `path` (a program path): the first bytes decide, so that a JPEG counts
// whatever its name; any other picture, and a file that cannot be read, has none.
PictureOrientation ReadPictureOrientation(std::string_view path);

}  // namespace zel
