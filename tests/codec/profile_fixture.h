// Colour profiles made by the tests with the colour engine, and its own conversions through them,
// against which the program's colours are checked.
#pragma once

#include <cstdint>
#include <vector>

namespace zel::testing {

// An RGB profile with wider primaries than sRGB's (those of a common wide-gamut working space)
// and a 2.2 gamma: pictures in it look dull when read as sRGB.
std::vector<std::uint8_t> WideRgbProfile();

// The colour engine's own sRGB profile.
std::vector<std::uint8_t> SrgbProfile();

// A grey profile with a 1.8 gamma.
std::vector<std::uint8_t> GreyProfile();

// A small CMYK printer profile (a table of 5 points a side to Lab) whose inks are not the ideal
// ones: cyan takes some green away too, magenta some blue.
std::vector<std::uint8_t> CmykProfile();

// The colour engine's conversion of `pixels` through `profile` to sRGB. The pixels are red, green,
// blue bytes for an RGB profile, grey levels for a grey one, and inverted inks (255 = no ink)
// for a CMYK one; the result is red, green, blue bytes.
std::vector<std::uint8_t> EngineToSrgb(const std::vector<std::uint8_t>& profile,
                                       const std::vector<std::uint8_t>& pixels);

}  // namespace zel::testing
