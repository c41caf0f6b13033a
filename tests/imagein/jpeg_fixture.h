// Small JPEG streams made in memory by the codec itself, for the reader and writer tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zel::testing {

// Cmyk and Ycck are written as print workflows write them: four components given as C, M, Y, K
// with the Adobe marker, whose convention stores them inverted (0 = full ink). TwoChannels has
// two components of no known colour space.
enum class JpegKind { Grey, Colour, Cmyk, Ycck, TwoChannels };

struct JpegFixtureOptions {
  int quality = 95;
  bool progressive = false;
  bool arithmetic = false;  // arithmetic coding instead of Huffman codes
};

// sample(x, y, channel) gives the value of each component: grey; red, green, blue; or C, M, Y, K.
std::string EncodeJpeg(int width, int height, JpegKind kind,
                       const std::function<std::uint8_t(int x, int y, int channel)>& sample,
                       JpegFixtureOptions options = {});

// A flat picture of one colour (red, green, blue) or one grey level.
std::string FlatJpeg(int width, int height, JpegKind kind, std::uint8_t r, std::uint8_t g = 0,
                     std::uint8_t b = 0);

// The stream without its quantisation tables: the header still reads, decoding fails.
std::string WithoutQuantTables(const std::string& jpeg);

}  // namespace zel::testing
