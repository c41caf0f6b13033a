// A picture's size and depth, read without decoding it: what the info readers, the plug-ins'
// GetPictureInfo and the thumbnail cache exchange.
#pragma once

#include <cstdint>

#include "imagein/dib_image.h"

namespace zel {

struct PictureInfoRecord {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // a BMP file's stored height, sign included
  std::int32_t xDensity = 0;
  std::int32_t yDensity = 0;
  std::int16_t bitDepth = 0;
  // Descriptive text a plug-in may hand back (malloc'd by the plug-in); empty when there is none.
  DibBlock text;
};

// Releases the text block if there is one. Always 1.
int FreePictureInfoText(PictureInfoRecord& record);

}  // namespace zel
