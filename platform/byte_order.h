// Numbers stored byte by byte in files: little-endian in albums and bitmaps, big-endian in the
// head of a PMP file and in TIFF structures written by "MM" machines. The stored form never depends
// on the machine's own byte order.
#pragma once

#include <cstdint>

namespace zel::platform {

constexpr std::uint16_t LoadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint32_t LoadLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

constexpr std::uint16_t LoadBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

constexpr std::uint32_t LoadBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

constexpr void StoreLe16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void StoreLe32(std::uint8_t* p, std::uint32_t value) {
  StoreLe16(p, static_cast<std::uint16_t>(value));
  StoreLe16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr void StoreBe16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 8);
  p[1] = static_cast<std::uint8_t>(value);
}

constexpr void StoreBe32(std::uint8_t* p, std::uint32_t value) {
  StoreBe16(p, static_cast<std::uint16_t>(value >> 16));
  StoreBe16(p + 2, static_cast<std::uint16_t>(value));
}

}  // namespace zel::platform
