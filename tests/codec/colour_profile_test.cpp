// Colour profiles read from files: the colours each describes, the conversions made from them,
// and profiles cut short or damaged, which are refused without harm.
#include "codec/colour_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/codec/profile_fixture.h"

namespace zel {
namespace {

using colour::Profile;
using colour::ProfileSpace;
using colour::RowLayout;
using colour::RowTransform;

TEST(ColourProfile, TellsItsColoursAndConvertsOnlyRowsThatFitThem) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ProfileSpace space;
    RowLayout fits;
  } cases[] = {
      {"RGB", testing::WideRgbProfile(), ProfileSpace::kRgb, RowLayout::kBgr},
      {"grey", testing::GreyProfile(), ProfileSpace::kGrey, RowLayout::kGreyAsBgr},
      {"CMYK", testing::CmykProfile(), ProfileSpace::kCmyk, RowLayout::kInvertedCmyk},
  };
  for (const auto& c : cases) {
    const std::optional<Profile> profile = Profile::Parse(c.bytes);
    ASSERT_TRUE(profile) << c.what;
    EXPECT_EQ(profile->Space(), c.space) << c.what;
    EXPECT_EQ(profile->Bytes(), c.bytes) << c.what;
    for (const RowLayout layout :
         {RowLayout::kBgr, RowLayout::kGreyAsBgr, RowLayout::kInvertedCmyk}) {
      EXPECT_EQ(RowTransform::ToSrgb(*profile, layout).has_value(), layout == c.fits)
          << c.what << static_cast<int>(layout);
    }
  }
}

TEST(ColourProfile, ConvertsARowInPlace) {
  const std::optional<Profile> profile = Profile::Parse(testing::WideRgbProfile());
  ASSERT_TRUE(profile);
  const std::optional<RowTransform> transform = RowTransform::ToSrgb(*profile, RowLayout::kBgr);
  ASSERT_TRUE(transform);
  // Blue, green, red of three pixels; the engine's own answer takes red, green, blue.
  std::vector<std::uint8_t> row = {10, 200, 40, 255, 255, 255, 90, 20, 180};
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i < row.size(); i += 3)
    rgb.insert(rgb.end(), {row[i + 2], row[i + 1], row[i]});
  const std::vector<std::uint8_t> expected = testing::EngineToSrgb(testing::WideRgbProfile(), rgb);
  transform->Convert(row.data(), row.data(), 3);
  for (std::size_t i = 0; i < row.size(); i += 3) {
    EXPECT_EQ(row[i + 2], expected[i]) << i;
    EXPECT_EQ(row[i + 1], expected[i + 1]) << i;
    EXPECT_EQ(row[i], expected[i + 2]) << i;
  }
}

TEST(ColourProfile, DamagedProfilesAreRefusedWithoutHarm) {
  // Every cut, and bytes changed all through the header and the tag table: each is refused, or
  // read and then converted or refused, but never read outside its bytes.
  for (const std::vector<std::uint8_t>& good :
       {testing::WideRgbProfile(), testing::CmykProfile(), testing::GreyProfile()}) {
    for (std::size_t cut = 0; cut < good.size(); cut += 11) {
      const std::vector<std::uint8_t> shorter(good.begin(), good.begin() + cut);
      if (const auto profile = Profile::Parse(shorter)) {
        for (const RowLayout layout : {RowLayout::kBgr, RowLayout::kInvertedCmyk}) {
          if (const auto transform = RowTransform::ToSrgb(*profile, layout)) {
            std::vector<std::uint8_t> row(8, 128);
            transform->Convert(row.data(), row.data(), 2);
          }
        }
      }
    }
    for (std::size_t at = 0; at < std::min<std::size_t>(good.size(), 200); ++at) {
      for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
        std::vector<std::uint8_t> damaged = good;
        damaged[at] = value;
        if (const auto profile = Profile::Parse(damaged)) {
          if (const auto transform = RowTransform::ToSrgb(*profile, RowLayout::kBgr)) {
            std::vector<std::uint8_t> row(6, 200);
            transform->Convert(row.data(), row.data(), 2);
          }
        }
      }
    }
  }
  EXPECT_FALSE(Profile::Parse(std::vector<std::uint8_t>{}));
  EXPECT_FALSE(Profile::Parse(std::vector<std::uint8_t>(300, 'p')));
}

}  // namespace
}  // namespace zel
