// The rows of a picture as 8-bit red, green, blue samples, for the writers whose libraries take
// them so (PNG, WebP): 24-bit pixels turned round, pictures of 1, 4 and 8 bits through their colour
// table.
#pragma once

#include <cstdint>
#include <optional>

#include "imagein/dib_image.h"

namespace zel {

// The layout of a picture the writers take: a sound picture of 1, 4, 8 or 24 bits.
std::optional<DibLayout> RgbWritableLayout(const DibImage& picture);

// Row `y` from the top of a picture RgbWritableLayout accepted, as width x 3 samples in `out`.
void RgbRowFromTop(const DibImage& picture, std::uint32_t y, std::uint8_t* out);

}  // namespace zel
