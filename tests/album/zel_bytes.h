// Builds Zel album files byte by byte for the album tests, so that each test states the exact
// stored form it reads or expects.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zel::test {

using Bytes = std::vector<std::uint8_t>;

inline void AppendWord(Bytes& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Little-endian words back to back.
inline Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes out;
  for (std::uint32_t w : words) AppendWord(out, w);
  return out;
}

inline void AppendText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// One stored parameter: keyword, length, data.
inline Bytes Param(std::uint32_t keyword, const Bytes& data) {
  Bytes out;
  AppendWord(out, keyword);
  AppendWord(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline Bytes IntParam(std::uint32_t keyword, std::int32_t value) {
  Bytes data;
  AppendWord(data, static_cast<std::uint32_t>(value));
  return Param(keyword, data);
}

// A text as the file stores it: its bytes and a NUL.
inline Bytes TextParam(std::uint32_t keyword, std::string_view text) {
  Bytes data;
  AppendText(data, text);
  data.push_back(0);
  return Param(keyword, data);
}

// A path: the flag word (0 relative, 1 absolute), the path and a NUL.
inline Bytes PathParam(std::uint32_t keyword, std::uint32_t absolute, std::string_view path) {
  Bytes data;
  AppendWord(data, absolute);
  AppendText(data, path);
  data.push_back(0);
  return Param(keyword, data);
}

inline constexpr std::string_view kZelMagic = "-ZELFile V1.00-\r";

// A whole Zel file: magic, header marker and size, header parameters, each item with its
// marker and size, the end marker twice.
inline Bytes ZelFile(const Bytes& header, const std::vector<Bytes>& items) {
  Bytes out;
  AppendText(out, kZelMagic);
  AppendWord(out, 0xFFFFFFFFu);
  AppendWord(out, static_cast<std::uint32_t>(header.size()));
  out.insert(out.end(), header.begin(), header.end());
  for (std::size_t i = 0; i < items.size(); ++i) {
    AppendWord(out, i == 0 ? 0xFFFF0001u : 0xFFFFFFFFu);
    AppendWord(out, static_cast<std::uint32_t>(items[i].size()));
    out.insert(out.end(), items[i].begin(), items[i].end());
  }
  AppendWord(out, 0xFFFF0000u);
  AppendWord(out, 0xFFFF0000u);
  return out;
}

// The header and item parameters that a saved album holds, in the order they are written.
inline Bytes HeaderParams(std::int32_t cover, std::string_view title, std::string_view albumPath,
                          const Bytes& foreign = {}) {
  Bytes header = IntParam(1, cover);
  if (!title.empty()) header = Concat({header, TextParam(2, title)});
  return Concat({header, PathParam(0x80000003u, 1, albumPath), foreign});
}

inline Bytes ItemParams(std::uint32_t absolute, std::string_view path, std::int32_t transform = 0,
                        std::string_view caption = {}, const Bytes& foreign = {}) {
  Bytes item = PathParam(0x80, absolute, path);
  if (!caption.empty()) item = Concat({item, TextParam(0x82, caption)});
  return Concat({item, foreign, IntParam(0x84, 0), IntParam(0x85, transform)});
}

// The album C:\A\album.zel titled Trip with the one picture C:\A\p.jpg: 134 bytes.
inline Bytes WorkedExample() {
  return ZelFile(HeaderParams(0, "Trip", "C:\\A\\album.zel"), {ItemParams(0, "p.jpg")});
}

}  // namespace zel::test
