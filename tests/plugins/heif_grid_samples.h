// A HEIF picture made of tiles, built here box by box around one picture that libheif encoded
// (libheif writes no tiled pictures itself). Each declaration libheif sizes something by can be
// set on its own, so that a test can make them disagree as a hostile file would.
#pragma once

#include <cstdint>

#include "tests/plugins/format_samples.h"

namespace zel::formats {

struct HeifGrid {
  int rows = 2;
  int columns = 2;
  int tileReferences = 4;         // how many tiles the grid names (each is the one encoded picture)
  std::uint32_t canvasWidth = 0;  // the grid's own description
  std::uint32_t canvasHeight = 0;
  std::uint32_t sizeWidth = 0;  // the grid's size box: what a reader is told first
  std::uint32_t sizeHeight = 0;
  std::uint32_t tileWidth = 0;  // the tile's size box; 0 keeps the encoded size
  std::uint32_t tileHeight = 0;
  // An alpha picture: a second grid of the same tiles, with its own description and the same
  // size box as the picture.
  bool alpha = false;
  std::uint32_t alphaCanvasWidth = 0;
  std::uint32_t alphaCanvasHeight = 0;
};

// `tile`: a file from EncodeHeif without alpha or profile.
Bytes MakeHeifGrid(const Bytes& tile, const HeifGrid& grid);

}  // namespace zel::formats
