/*
 * Rewrites one libheif-encoded file as a tiled grid picture. It keeps the tile's ftyp and mdat and
 * its codec configuration and coded size, and builds a new meta box. In that box item 1 is the
 * coded tile, item 2 the primary grid, and item 3, with alpha, an auxiliary grid. Both grids
 * reference item 1 for every tile, and their descriptions live in idat.
 */
#include "tests/plugins/heif_grid_samples.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace zel::formats {
namespace {

// Appends the low `bytes` bytes of value big-endian: Put(out, 0x0102, 2) appends 0x01 0x02.
void Put(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Put(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void Put(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// The 32-bit size counts the 8-byte header, so a 12-byte body gives size 20.
Bytes MakeBox(std::string_view type, const Bytes& body) {
  Bytes box;
  Put(box, 8 + body.size(), 4);
  Put(box, type);
  Put(box, body);
  return box;
}

Bytes MakeFullBox(std::string_view type, std::uint32_t version, const Bytes& body) {
  Bytes full;
  Put(full, version << 24, 4);
  Put(full, body);
  return MakeBox(type, full);
}

// A box found among the boxes of one level: all of it, and its body.
struct Found {
  Bytes box;
  Bytes body;
};

// Walks sibling boxes in [from, to). A size below 8, which includes the 0 and 1 forms, or a size
// past `to` ends the walk. A missing type throws, and only four bytes of type are compared.
Found FindBox(const Bytes& bytes, std::size_t from, std::size_t to, std::string_view type) {
  for (std::size_t at = from; at + 8 <= to;) {
    const std::size_t size = std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16 |
                             std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    if (size < 8 || at + size > to) break;
    if (std::memcmp(&bytes[at + 4], type.data(), 4) == 0) {
      return {Bytes(bytes.begin() + at, bytes.begin() + at + size),
              Bytes(bytes.begin() + at + 8, bytes.begin() + at + size)};
    }
    at += size;
  }
  throw std::runtime_error("no such box in the encoded picture");
}

Bytes Ispe(std::uint32_t width, std::uint32_t height) {
  Bytes body;
  Put(body, width, 4);
  Put(body, height, 4);
  return MakeFullBox("ispe", 0, body);
}

Bytes Infe(std::uint16_t id, std::string_view type) {
  Bytes body;
  Put(body, id, 2);
  Put(body, 0, 2);
  Put(body, type);
  body.push_back(0);
  return MakeFullBox("infe", 2, body);
}

// Version 0 and flags 1 (32-bit output sizes), then rows and columns minus one. A 2 x 2 grid gives
// 0 1 1 1, then width and height, 12 bytes in all.
Bytes GridDescription(const HeifGrid& grid, std::uint32_t width, std::uint32_t height) {
  Bytes body{0, 1, static_cast<std::uint8_t>(grid.rows - 1),
             static_cast<std::uint8_t>(grid.columns - 1)};
  Put(body, width, 4);
  Put(body, height, 4);
  return body;
}

}  // namespace

Bytes MakeHeifGrid(const Bytes& tile, const HeifGrid& grid) {
  const Found ftyp = FindBox(tile, 0, tile.size(), "ftyp");
  const Found meta = FindBox(tile, 0, tile.size(), "meta");
  const Found mdat = FindBox(tile, 0, tile.size(), "mdat");
  // The meta box's children start after its version and flags.
  const std::size_t metaAt = static_cast<std::size_t>(
      std::search(tile.begin(), tile.end(), meta.box.begin(), meta.box.end()) - tile.begin());
  const Found iprp = FindBox(tile, metaAt + 12, metaAt + meta.box.size(), "iprp");
  const Found ipco = FindBox(iprp.body, 0, iprp.body.size(), "ipco");
  constexpr std::string_view kHevcConfig = "hvcC";
  // HEVC is chosen if "hvcC" appears anywhere in the property container. Otherwise an av1C box
  // must exist or FindBox throws.
  const bool hevc = std::search(ipco.body.begin(), ipco.body.end(), kHevcConfig.begin(),
                                kHevcConfig.end()) != ipco.body.end();
  const Found config = FindBox(ipco.body, 0, ipco.body.size(), hevc ? "hvcC" : "av1C");
  const Found tileSize = FindBox(ipco.body, 0, ipco.body.size(), "ispe");
  // ispe's body starts with 4 bytes of version and flags, so width is bytes 4 to 7 and height
  // bytes 8 to 11.
  const std::uint32_t codedWidth = std::uint32_t(tileSize.body[4]) << 24 |
                                   std::uint32_t(tileSize.body[5]) << 16 |
                                   std::uint32_t(tileSize.body[6]) << 8 | tileSize.body[7];
  const std::uint32_t codedHeight = std::uint32_t(tileSize.body[8]) << 24 |
                                    std::uint32_t(tileSize.body[9]) << 16 |
                                    std::uint32_t(tileSize.body[10]) << 8 | tileSize.body[11];

  Bytes hdlr(4, 0);
  Put(hdlr, "pict");
  hdlr.resize(hdlr.size() + 13, 0);
  Bytes pitm;
  Put(pitm, 2, 2);

  const int items = grid.alpha ? 3 : 2;
  Bytes iinf;
  Put(iinf, items, 2);
  Put(iinf, Infe(1, hevc ? "hvc1" : "av01"));
  Put(iinf, Infe(2, "grid"));
  if (grid.alpha) Put(iinf, Infe(3, "grid"));

  // descriptionSize is 12, so the alpha grid's description starts at idat offset 12.
  Bytes idat = GridDescription(grid, grid.canvasWidth, grid.canvasHeight);
  const std::size_t descriptionSize = idat.size();
  if (grid.alpha) Put(idat, GridDescription(grid, grid.alphaCanvasWidth, grid.alphaCanvasHeight));

  // Property indices count from 1 in this order: configuration, tile size, grid size, alpha
  // marker.
  Bytes ipcoBody = config.box;
  Put(ipcoBody, Ispe(grid.tileWidth != 0 ? grid.tileWidth : codedWidth,
                     grid.tileHeight != 0 ? grid.tileHeight : codedHeight));
  Put(ipcoBody, Ispe(grid.sizeWidth, grid.sizeHeight));
  Bytes auxC;
  Put(auxC, hevc ? "urn:mpeg:hevc:2015:auxid:1" : "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha");
  auxC.push_back(0);
  Put(ipcoBody, MakeFullBox("auxC", 0, auxC));
  Bytes ipma;
  Put(ipma, items, 4);
  // Each entry is an item ID, a count, then one byte per property with the high bit marking it
  // essential. Item 1 gets 0x81 and 0x02, and item 2 gets 0x03.
  Put(ipma, Bytes{0, 1, 2, 0x81, 0x02, 0, 2, 1, 0x03});
  if (grid.alpha) Put(ipma, Bytes{0, 3, 2, 0x03, 0x84});
  const Bytes iprpBox = MakeBox("iprp", [&] {
    Bytes body = MakeBox("ipco", ipcoBody);
    Put(body, MakeFullBox("ipma", 0, ipma));
    return body;
  }());

  Bytes iref;
  // Each grid names item 1 tileReferences times, even when that disagrees with rows times columns.
  for (int from = 2; from <= items; ++from) {
    Bytes dimg;
    Put(dimg, from, 2);
    Put(dimg, grid.tileReferences, 2);
    for (int i = 0; i < grid.tileReferences; ++i) Put(dimg, 1, 2);
    Put(iref, MakeBox("dimg", dimg));
  }
  if (grid.alpha) Put(iref, MakeBox("auxl", Bytes{0, 3, 0, 1, 0, 2}));

  // The tile's data follows the meta box, whose size does not depend on where the data lies.
  const auto iloc = [&](std::uint32_t dataAt) {
    // 0x44 gives 4-byte offsets and lengths, with no base offset or index.
    Bytes body{0x44, 0x00};
    Put(body, items, 2);
    // Item 1 uses construction method 0, file offsets, with one extent spanning the tile's whole
    // mdat body.
    Put(body, Bytes{0, 1, 0, 0, 0, 0, 0, 1});
    Put(body, dataAt, 4);
    Put(body, mdat.body.size(), 4);
    for (int item = 2; item <= items; ++item) {
      // Grid items use construction method 1, so offsets count from the start of idat.
      Put(body, Bytes{0, static_cast<std::uint8_t>(item), 0, 1, 0, 0, 0, 1});
      Put(body, (item - 2) * descriptionSize, 4);
      Put(body, descriptionSize, 4);
    }
    return MakeFullBox("iloc", 1, body);
  };
  const auto metaBox = [&](std::uint32_t dataAt) {
    Bytes body = MakeFullBox("hdlr", 0, hdlr);
    Put(body, MakeFullBox("pitm", 0, pitm));
    Put(body, MakeFullBox("iinf", 0, iinf));
    Put(body, iloc(dataAt));
    Put(body, iprpBox);
    Put(body, MakeFullBox("iref", 0, iref));
    Put(body, MakeBox("idat", idat));
    return MakeFullBox("meta", 0, body);
  };
  // Offsets are always 4 bytes, so building with 0 gives the final size. The 8 skips the copied
  // mdat header, which FindBox only accepts in its 8-byte form.
  const std::size_t dataAt = ftyp.box.size() + metaBox(0).size() + 8;
  Bytes file = ftyp.box;
  Put(file, metaBox(static_cast<std::uint32_t>(dataAt)));
  Put(file, mdat.box);
  return file;
}

}  // namespace zel::formats
