// The rules, for what decoding the primary picture touches:
// - every size box and every grid or overlay description declares at least one pixel and no more
//   than the limit (a primary picture over the limit by its own size box is left to the host,
//   which refuses it as too large);
// - a grid's or overlay's own description (the canvas libheif allocates) declares no more pixels
//   than its size box (what the host was told);
// - no picture but a tile declares more pixels than the primary picture: an alpha plane or a depth
//   map is as large as its picture or smaller in every real file;
// - a grid is made of exactly its rows times columns tiles, each with a size box, and no grid or
//   overlay is made of more than kMaxTiles pictures (a 16384 x 16384 picture in tiles of 256 x
//   256, smaller than any phone or camera uses);
// - the tiles of a grid or overlay together declare no more than four times its canvas, plus a
//   megapixel for a small picture held in one larger tile. Real grids overlap their canvas by
//   less than one tile at the right and bottom edges; four times leaves room for any of them.
// Every length and count is checked against the bytes of its box before it is used.
#include "heif/heif_layout.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zelheif {
namespace {

constexpr std::uint64_t kMaxTiles = 4096;
constexpr std::uint64_t kTileSlackPixels = std::uint64_t{1} << 20;

constexpr std::uint32_t FourCc(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// Big-endian fields of a box's body; any read past its end leaves `ok` false and reads zeros.
struct Reader {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  bool ok = true;

  std::size_t Left() const { return size - at; }
  std::uint64_t Read(std::size_t bytes) {
    if (bytes > Left()) {
      ok = false;
      at = size;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | data[at + i];
    at += bytes;
    return value;
  }
  std::uint32_t U8() { return static_cast<std::uint32_t>(Read(1)); }
  std::uint32_t U16() { return static_cast<std::uint32_t>(Read(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Read(4)); }
  // A full box's version; its flags go to `flags` when asked for.
  std::uint32_t Version(std::uint32_t* flags = nullptr) {
    const std::uint32_t word = U32();
    if (flags != nullptr) *flags = word & 0xFFFFFF;
    return word >> 24;
  }
};

struct Box {
  std::uint32_t type = 0;
  Reader body;
};

// The next box of `parent`'s body; false at its end, or with `parent.ok` false when the box's
// length does not fit in what is left.
bool NextBox(Reader& parent, Box* box) {
  if (!parent.ok || parent.Left() == 0) return false;
  const std::size_t start = parent.at;
  std::uint64_t length = parent.U32();
  box->type = parent.U32();
  if (length == 1) {
    length = parent.Read(8);
  } else if (length == 0) {
    length = parent.size - start;
  }
  const std::size_t header = parent.at - start;
  if (!parent.ok || length < header || length > parent.size - start) {
    parent.ok = false;
    return false;
  }
  box->body = Reader{parent.data + parent.at, static_cast<std::size_t>(length - header)};
  parent.at = start + static_cast<std::size_t>(length);
  return true;
}

struct Extent {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // 0: to the end of the file
};

struct Size {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t Pixels() const { return width * height; }  // both below 2^32
};

struct Item {
  std::uint32_t type = 0;
  bool hasSize = false;
  Size size;  // from its size box
  bool located = false;
  std::uint32_t method = 0;  // 0 in the file, 1 in the "idat" box
  std::vector<Extent> extents;
  std::vector<std::uint32_t> parts;        // "dimg": the tiles of a grid or overlay
  std::vector<std::uint32_t> auxiliaries;  // the items whose "auxl" names this one
};

struct Layout {
  const std::uint8_t* file = nullptr;
  std::size_t fileSize = 0;
  std::uint32_t primary = 0;
  bool hasPrimary = false;
  Reader idat;
  std::unordered_map<std::uint32_t, Item> items;
};

bool ReadItemInfo(Reader body, Layout* layout) {
  const std::uint32_t version = body.Version();
  body.Read(version == 0 ? 2 : 4);  // the entry count: the boxes themselves are counted
  Box entry;
  while (NextBox(body, &entry)) {
    if (entry.type != FourCc("infe")) continue;
    Reader& e = entry.body;
    const std::uint32_t v = e.Version();
    if (v < 2) continue;  // no item type: not a picture
    const std::uint32_t id = v == 2 ? e.U16() : e.U32();
    e.U16();  // protection index
    const std::uint32_t type = e.U32();
    if (e.ok) layout->items[id].type = type;
  }
  return body.ok;
}

bool ReadLocations(Reader body, Layout* layout) {
  const std::uint32_t version = body.Version();
  if (version > 2) return true;  // libheif refuses it
  const std::uint32_t sizes = body.U8();
  const std::uint32_t offsetSize = sizes >> 4;
  const std::uint32_t lengthSize = sizes & 15;
  const std::uint32_t more = body.U8();
  const std::uint32_t baseSize = more >> 4;
  const std::uint32_t indexSize = version >= 1 ? more & 15 : 0;
  for (std::uint32_t s : {offsetSize, lengthSize, baseSize, indexSize}) {
    if (s != 0 && s != 4 && s != 8) return false;
  }
  const std::uint32_t count = version < 2 ? body.U16() : body.U32();
  for (std::uint32_t i = 0; i < count && body.ok; ++i) {
    const std::uint32_t id = version < 2 ? body.U16() : body.U32();
    const std::uint32_t method = version >= 1 ? body.U16() & 15 : 0;
    body.U16();  // data reference
    const std::uint64_t base = body.Read(baseSize);
    const std::uint32_t extentCount = body.U16();
    Item& item = layout->items[id];
    item.located = true;
    item.method = method;
    item.extents.clear();
    // Extents of no bytes at all would cost time and memory for nothing.
    const bool extentsHaveFields = offsetSize + lengthSize + indexSize != 0;
    for (std::uint32_t k = 0; extentsHaveFields && k < extentCount && body.ok; ++k) {
      body.Read(indexSize);
      const std::uint64_t offset = body.Read(offsetSize);
      const std::uint64_t length = body.Read(lengthSize);
      if (offset > UINT64_MAX - base) return false;
      item.extents.push_back({base + offset, length});
    }
  }
  return body.ok;
}

bool ReadProperties(Reader body, Layout* layout) {
  std::vector<std::pair<bool, Size>> sizes;  // by property index less one: a size box, its size
  Box box;
  while (NextBox(body, &box)) {
    if (box.type == FourCc("ipco")) {
      Box property;
      while (NextBox(box.body, &property)) {
        Size size;
        const bool isSize = property.type == FourCc("ispe");
        if (isSize) {
          property.body.Version();
          size.width = property.body.U32();
          size.height = property.body.U32();
          if (!property.body.ok) return false;
        }
        sizes.emplace_back(isSize, size);
      }
      if (!box.body.ok) return false;
    } else if (box.type == FourCc("ipma")) {
      std::uint32_t flags = 0;
      const std::uint32_t version = box.body.Version(&flags);
      const std::uint32_t entries = box.body.U32();
      for (std::uint32_t i = 0; i < entries && box.body.ok; ++i) {
        const std::uint32_t id = version < 1 ? box.body.U16() : box.body.U32();
        const std::uint32_t associations = box.body.U8();
        for (std::uint32_t k = 0; k < associations && box.body.ok; ++k) {
          const std::uint32_t index =
              (flags & 1) != 0 ? box.body.U16() & 0x7FFF : box.body.U8() & 0x7F;
          if (index == 0 || index > sizes.size() || !sizes[index - 1].first) continue;
          Item& item = layout->items[id];
          item.hasSize = true;
          item.size = sizes[index - 1].second;
        }
      }
      if (!box.body.ok) return false;
    }
  }
  return body.ok;
}

bool ReadReferences(Reader body, Layout* layout) {
  const std::uint32_t version = body.Version();
  Box reference;
  while (NextBox(body, &reference)) {
    Reader& r = reference.body;
    const std::uint32_t from = version == 0 ? r.U16() : r.U32();
    const std::uint32_t count = r.U16();
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
      const std::uint32_t to = version == 0 ? r.U16() : r.U32();
      if (!r.ok) break;
      if (reference.type == FourCc("dimg")) {
        layout->items[from].parts.push_back(to);
      } else if (reference.type == FourCc("auxl")) {
        layout->items[to].auxiliaries.push_back(from);
      }
    }
    if (!r.ok) return false;
  }
  return body.ok;
}

// The first bytes of an item's data (at most `want`), as libheif gathers them from its extents.
std::vector<std::uint8_t> ItemStart(const Layout& layout, const Item& item, std::size_t want) {
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* store = item.method == 0 ? layout.file : layout.idat.data;
  const std::uint64_t storeSize = item.method == 0 ? layout.fileSize : layout.idat.size;
  if (item.method > 1 || store == nullptr) return bytes;
  for (const Extent& e : item.extents) {
    if (bytes.size() >= want || e.offset > storeSize) break;
    const std::uint64_t available = storeSize - e.offset;
    const std::uint64_t length = e.length == 0 || e.length > available ? available : e.length;
    const std::size_t take =
        static_cast<std::size_t>(length < want - bytes.size() ? length : want - bytes.size());
    bytes.insert(bytes.end(), store + e.offset, store + e.offset + take);
  }
  return bytes;
}

// The canvas a grid or overlay describes; false when its description cannot be read.
bool CanvasOf(const Layout& layout, const Item& item, Size* canvas, std::uint64_t* tiles) {
  const std::vector<std::uint8_t> start = ItemStart(layout, item, 32);
  Reader r{start.data(), start.size()};
  r.U8();  // version
  const std::uint32_t flags = r.U8();
  const std::size_t field = (flags & 1) != 0 ? 4 : 2;
  *tiles = 0;
  if (item.type == FourCc("grid")) {
    const std::uint64_t rows = r.U8() + 1u;
    const std::uint64_t columns = r.U8() + 1u;
    *tiles = rows * columns;
  } else {
    r.Read(8);  // the fill colour
  }
  canvas->width = r.Read(field);
  canvas->height = r.Read(field);
  return r.ok;
}

bool WithinLimit(const Size& size, std::uint64_t maxPixels) {
  return size.width >= 1 && size.height >= 1 && size.Pixels() <= maxPixels;
}

bool Check(const Layout& layout, std::uint64_t maxPixels) {
  const auto primaryAt = layout.items.find(layout.primary);
  if (primaryAt == layout.items.end()) return true;  // libheif names the missing picture
  const Item& primary = primaryAt->second;
  const std::uint64_t primaryPixels = primary.hasSize ? primary.size.Pixels() : maxPixels;
  // A picture over the limit by its own size box is the host's to refuse, as too large; nothing
  // of it is decoded.
  if (primaryPixels > maxPixels) return true;

  // The primary picture and its auxiliary pictures, then what each grid or overlay is made of.
  std::vector<std::uint32_t> pending{layout.primary};
  pending.insert(pending.end(), primary.auxiliaries.begin(), primary.auxiliaries.end());
  std::unordered_set<std::uint32_t> tiles;
  std::unordered_set<std::uint32_t> seen;
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (!seen.insert(id).second) continue;
    const auto at = layout.items.find(id);
    if (at == layout.items.end()) continue;  // libheif names the missing picture
    const Item& item = at->second;
    const bool isTile = tiles.count(id) != 0;
    if (item.hasSize && !WithinLimit(item.size, maxPixels)) return false;
    if (item.hasSize && !isTile && item.size.Pixels() > primaryPixels) return false;
    if (item.type != FourCc("grid") && item.type != FourCc("iovl")) continue;

    Size canvas;
    std::uint64_t gridTiles = 0;
    if (!item.located || !CanvasOf(layout, item, &canvas, &gridTiles)) return false;
    if (!WithinLimit(canvas, maxPixels)) return false;
    if (!isTile && canvas.Pixels() > primaryPixels) return false;
    if (item.hasSize && canvas.Pixels() > item.size.Pixels()) return false;
    if (item.parts.size() > kMaxTiles) return false;
    if (item.type == FourCc("grid") && gridTiles != item.parts.size()) return false;
    std::uint64_t partPixels = 0;
    for (const std::uint32_t part : item.parts) {
      const auto p = layout.items.find(part);
      if (p == layout.items.end() || !p->second.hasSize) return false;
      if (!WithinLimit(p->second.size, maxPixels)) return false;
      partPixels += p->second.size.Pixels();
      tiles.insert(part);
      pending.push_back(part);
    }
    if (partPixels > 4 * canvas.Pixels() + kTileSlackPixels) return false;
  }
  return true;
}

}  // namespace

bool DeclaredSizesFit(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels) {
  Layout layout;
  layout.file = data;
  layout.fileSize = size;
  Reader file{data, size};
  Box top;
  bool hasMeta = false;
  while (!hasMeta && NextBox(file, &top)) hasMeta = top.type == FourCc("meta");
  if (!file.ok) return false;
  if (!hasMeta) return true;

  Reader meta = top.body;
  meta.Version();
  Box box;
  while (NextBox(meta, &box)) {
    bool ok = true;
    if (box.type == FourCc("pitm")) {
      const std::uint32_t version = box.body.Version();
      layout.primary = version == 0 ? box.body.U16() : box.body.U32();
      layout.hasPrimary = box.body.ok;
    } else if (box.type == FourCc("idat")) {
      layout.idat = box.body;
    } else if (box.type == FourCc("iinf")) {
      ok = ReadItemInfo(box.body, &layout);
    } else if (box.type == FourCc("iloc")) {
      ok = ReadLocations(box.body, &layout);
    } else if (box.type == FourCc("iprp")) {
      ok = ReadProperties(box.body, &layout);
    } else if (box.type == FourCc("iref")) {
      ok = ReadReferences(box.body, &layout);
    }
    if (!ok) return false;
  }
  if (!meta.ok) return false;
  return !layout.hasPrimary || Check(layout, maxPixels);
}

}  // namespace zelheif
