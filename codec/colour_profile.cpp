/*
 * Wraps the LittleCMS handles so that profiles and conversions free themselves, and builds
 * conversions of pixel rows into blue, green, red sRGB. Parse opens the bytes through the engine
 * and notes which colours the profile describes. Copies of a Profile share both its open handle
 * and its copied bytes. ToSrgb picks the engine's input format for a row layout, refuses a profile
 * whose colours do not match that layout, and builds a transform that one RowTransform owns.
 * Convert then sends rows through that transform.
 */
#include "codec/colour_profile.h"

#include <lcms2.h>

namespace zel::colour {

// Shared by every copy of a Profile, so the engine's profile is closed once, when the last copy is
// destroyed.
struct Profile::Handle {
  explicit Handle(cmsHPROFILE profile) : profile(profile) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { cmsCloseProfile(profile); }

  cmsHPROFILE profile;
};

// Held by a single RowTransform; a move passes on the pointer, so the transform is deleted once.
struct RowTransform::Engine {
  explicit Engine(cmsHTRANSFORM transform) : transform(transform) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { cmsDeleteTransform(transform); }

  cmsHTRANSFORM transform;
};

namespace {

ProfileSpace SpaceOf(cmsColorSpaceSignature signature) {
  switch (signature) {
    case cmsSigRgbData:
      return ProfileSpace::kRgb;
    case cmsSigGrayData:
      return ProfileSpace::kGrey;
    case cmsSigCmykData:
      return ProfileSpace::kCmyk;
    default:
      return ProfileSpace::kOther;
  }
}

// The engine's description of the rows, and the colours the profile must describe for them.
struct EngineLayout {
  cmsUInt32Number format;
  ProfileSpace space;
};

EngineLayout EngineLayoutOf(RowLayout layout) {
  switch (layout) {
    // One grey channel followed by two extra bytes, so the engine reads the blue byte as the grey
    // level and skips green and red.
    case RowLayout::kGreyAsBgr:
      // The grey level is the first byte; the two after it repeat it.
      return {COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | EXTRA_SH(2) | BYTES_SH(1),
              ProfileSpace::kGrey};
    case RowLayout::kInvertedCmyk:
      return {TYPE_CMYK_8_REV, ProfileSpace::kCmyk};
    case RowLayout::kBgr:
      break;
  }
  return {TYPE_BGR_8, ProfileSpace::kRgb};
}

}  // namespace

std::optional<Profile> Profile::Parse(std::span<const std::uint8_t> bytes) {
  // The engine takes the length as a 32-bit number, so a span longer than that is not handed to
  // it.
  if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
  cmsHPROFILE opened =
      cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  if (opened == nullptr) return std::nullopt;
  Profile profile;
  profile.handle_ = std::make_shared<Handle>(opened);
  // The bytes are copied, so Bytes() still works after the caller's buffer is gone.
  profile.bytes_ = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  profile.space_ = SpaceOf(cmsGetColorSpace(opened));
  return profile;
}

// Private: ToSrgb is the only way to get a RowTransform, and only with a built transform.
RowTransform::RowTransform(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
RowTransform::RowTransform(RowTransform&&) noexcept = default;
RowTransform& RowTransform::operator=(RowTransform&&) noexcept = default;
// Defined here, where Engine is complete, so the unique_ptr can delete it.
RowTransform::~RowTransform() = default;

std::optional<RowTransform> RowTransform::ToSrgb(const Profile& source, RowLayout layout) {
  const EngineLayout engineLayout = EngineLayoutOf(layout);
  // For example, an RGB profile asked for kInvertedCmyk rows needs kCmyk, so it is refused here
  // before the engine is called.
  if (source.Space() != engineLayout.space) return std::nullopt;
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  if (srgb == nullptr) return std::nullopt;
  // Perceptual, as photographs are meant to be seen; profiles without perceptual tables (the
  // matrix profiles of cameras and screens) fall back to colorimetric within the engine.
  cmsHTRANSFORM transform = cmsCreateTransform(source.handle_->profile, engineLayout.format, srgb,
                                               TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
  // The transform no longer needs the sRGB profile once it is built, so the profile is closed on
  // success and on failure alike.
  cmsCloseProfile(srgb);
  if (transform == nullptr) return std::nullopt;
  return RowTransform(std::make_unique<Engine>(transform));
}

void RowTransform::Convert(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) const {
  cmsDoTransform(engine_->transform, in, out, width);
}

}  // namespace zel::colour
