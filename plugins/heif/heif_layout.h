// The sizes a HEIF file declares for its primary picture, read from its boxes before libheif
// decodes anything.
//
// libheif sizes what it allocates by several declarations that a file may make disagree: a
// grid's or overlay's canvas by its own description, each tile by its own size box, an alpha
// picture by its own boxes, while the host is told only the primary picture's size box. A file of
// a kilobyte could so make libheif allocate gigabytes within the pixel limit. The rules are in
// heif_layout.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelheif {

// True when the sizes declared for what decoding the primary picture touches (the picture, its
// tiles, its alpha and other auxiliary pictures and their tiles) fit together and each stays
// within `maxPixels`; false for such a file, or for boxes whose lengths point outside their
// parent. A file without the boxes this looks at is left to libheif to judge (true).
bool DeclaredSizesFit(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels);

}  // namespace zelheif
