/*
 * Builds colour profiles with Little CMS, serialises them to bytes, and converts pixels through a
 * given profile to sRGB as a reference. Each profile function builds its bytes once into a
 * function-local static and returns a copy on every call. Every build ends in Saved, which takes
 * the profile handle, closes it, and throws when nothing could be serialised. The CMYK profile's
 * table is filled by sampling InksToLab, which runs a simple ink model through an sRGB-to-Lab
 * transform.
 */
#include "tests/codec/profile_fixture.h"

#include <lcms2.h>

#include <algorithm>
#include <stdexcept>

namespace zel::testing {
namespace {

std::vector<std::uint8_t> Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  std::vector<std::uint8_t> bytes;
  // The first call, with no buffer, asks for the size; the second writes the bytes.
  if (profile != nullptr && cmsSaveProfileToMem(profile, nullptr, &size)) {
    bytes.resize(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
  }
  // Saved takes ownership: the handle is closed here whether or not saving worked, so callers must
  // not close it again.
  if (profile != nullptr) cmsCloseProfile(profile);
  if (bytes.empty()) throw std::runtime_error("the colour engine made no profile");
  return bytes;
}

// The inks of one table point to Lab, through sRGB.
int InksToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* srgbToLab) {
  // Each ink comes in as 0 to 65535 and is scaled to 0 to 1.
  const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
  // Black dims every channel, so with k = 1 all three are 0.
  const auto left = [&](double reflected) { return std::clamp(reflected * (1 - k), 0.0, 1.0); };
  // Cyan takes red and a quarter of green, magenta takes 0.8 of green and 0.2 of blue, and yellow
  // takes 0.85 of blue. Pure cyan gives (0, 0.75, 1) and pure magenta (1, 0.2, 0.8).
  const float rgb[3] = {static_cast<float>(left(1 - c)),
                        static_cast<float>(left(1 - 0.8 * m - 0.25 * c)),
                        static_cast<float>(left(1 - 0.85 * y - 0.2 * m))};
  cmsCIELab lab;
  cmsDoTransform(static_cast<cmsHTRANSFORM>(srgbToLab), rgb, &lab, 1);
  // Stored as 16-bit encoded Lab, the grid's output form; returning 1 lets the sampling go on.
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

}  // namespace

std::vector<std::uint8_t> WideRgbProfile() {
  static const std::vector<std::uint8_t> bytes = [] {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    // One curve serves all three channels and is freed only after the profile has been made from
    // it.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return Saved(profile);
  }();
  return bytes;
}

std::vector<std::uint8_t> SrgbProfile() {
  static const std::vector<std::uint8_t> bytes = Saved(cmsCreate_sRGBProfile());
  return bytes;
}

std::vector<std::uint8_t> GreyProfile() {
  static const std::vector<std::uint8_t> bytes = [] {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return Saved(profile);
  }();
  return bytes;
}

std::vector<std::uint8_t> CmykProfile() {
  static const std::vector<std::uint8_t> bytes = [] {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // This transform is the sampler's cargo, so it is deleted only after the grid has been filled.
    cmsHTRANSFORM srgbToLab =
        cmsCreateTransform(srgb, TYPE_RGB_FLT, labProfile, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(labProfile);

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 4, 3);
    // Five points along each of four inks make 625 grid points, each sampled once by InksToLab.
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grid, InksToLab, srgbToLab, 0);
    // The table's form in a profile: curves for the inks, the grid, curves for Lab.
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(table, cmsAT_END, grid);
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, table);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(table);
    cmsDeleteTransform(srgbToLab);
    return Saved(profile);
  }();
  return bytes;
}

std::vector<std::uint8_t> EngineToSrgb(const std::vector<std::uint8_t>& profile,
                                       const std::vector<std::uint8_t>& pixels) {
  cmsHPROFILE source =
      cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  const cmsColorSpaceSignature space = cmsGetColorSpace(source);
  // Any colour space other than CMYK or grey is read as three RGB bytes per pixel.
  const cmsUInt32Number format = space == cmsSigCmykData   ? TYPE_CMYK_8_REV
                                 : space == cmsSigGrayData ? TYPE_GRAY_8
                                                           : TYPE_RGB_8;
  const std::size_t bytesPerPixel = space == cmsSigCmykData ? 4 : space == cmsSigGrayData ? 1 : 3;
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, format, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  // Both profiles are closed before the null check, so a failed conversion leaves nothing open
  // when it throws.
  cmsCloseProfile(source);
  cmsCloseProfile(srgb);
  if (transform == nullptr) throw std::runtime_error("the colour engine made no conversion");
  // A trailing partial pixel is dropped: 10 CMYK bytes give 2 pixels and 6 output bytes.
  const std::size_t count = pixels.size() / bytesPerPixel;
  std::vector<std::uint8_t> out(3 * count);
  cmsDoTransform(transform, pixels.data(), out.data(), static_cast<cmsUInt32Number>(count));
  cmsDeleteTransform(transform);
  return out;
}

}  // namespace zel::testing
