// ICC colour profiles, as pictures carry them, and the conversion of pixel rows through them to
// sRGB. A profile comes from a file: it is checked by the colour engine (LittleCMS) before use,
// and one the engine cannot read, or cannot build a conversion from, is not used. A conversion
// works a row at a time, so that it serves pictures held whole and rows passing through alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zel::colour {

// The colours a profile describes.
enum class ProfileSpace { kRgb, kGrey, kCmyk, kOther };

// A profile the colour engine could read.
class Profile {
 public:
  // Nullopt when the bytes are not a profile the engine can read.
  static std::optional<Profile> Parse(std::span<const std::uint8_t> bytes);

  ProfileSpace Space() const { return space_; }
  const std::vector<std::uint8_t>& Bytes() const { return *bytes_; }

 private:
  friend class RowTransform;
  struct Handle;

  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  std::shared_ptr<Handle> handle_;
  ProfileSpace space_ = ProfileSpace::kOther;
};

// How the pixels of the rows a conversion takes lie.
enum class RowLayout {
  kBgr,           // blue, green, red bytes
  kGreyAsBgr,     // blue, green, red bytes of a grey picture: the three are equal
  kInvertedCmyk,  // cyan, magenta, yellow, black bytes, stored inverted (255 = no ink)
};

// Rows converted from a profile's colours to blue, green, red bytes in sRGB. One conversion is
// used by one thread at a time.
class RowTransform {
 public:
  // Nullopt when the profile does not describe such rows (an RGB profile for inks), or the engine
  // cannot build the conversion from what the profile holds.
  static std::optional<RowTransform> ToSrgb(const Profile& source, RowLayout layout);

  RowTransform(RowTransform&&) noexcept;
  RowTransform& operator=(RowTransform&&) noexcept;
  ~RowTransform();

  // `width` pixels of `in`, laid out as the conversion was made for, into `out` as blue, green,
  // red bytes. For the layouts of three bytes a pixel, `in` and `out` may be the same row.
  void Convert(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) const;

 private:
  struct Engine;
  explicit RowTransform(std::unique_ptr<Engine> engine);

  std::unique_ptr<Engine> engine_;
};

}  // namespace zel::colour
