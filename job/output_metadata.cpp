/*
 * Applies the job's orientation, colour and metadata options to a picture. ReadsMetadata and
 * MetadataRequest decide whether and how the source's metadata is read. EffectiveTransformCode
 * folds the EXIF orientation into the album's code. ChooseOutputColours picks either a row
 * conversion or a profile to pass on, which ConvertRows and OutputMarkers then use. When these
 * functions find an EXIF block or profile unusable, they record it in the caller's IgnoredMetadata
 * and go on without it, so the picture is still made.
 */
#include "job/output_metadata.h"

#include <utility>

#include "codec/exif.h"
#include "imageproc/transform.h"
#include "platform/host.h"

namespace zel {
namespace {

// The source's EXIF block when it has a sound one; `ignored.exif` when it has a damaged one.
std::optional<exif::ExifBlock> CheckedExif(const jpeg::SourceMetadata& source,
                                           IgnoredMetadata& ignored) {
  // A source without EXIF is not damage: no flag is set.
  if (!source.exif) return std::nullopt;
  std::optional<exif::ExifBlock> block = exif::ParseExif(*source.exif);
  if (!block) ignored.exif = true;
  return block;
}

// The conversion of rows of `layout` through `profile`; a profile the engine cannot build one
// from counts as damaged.
std::optional<colour::RowTransform> ToSrgb(const colour::Profile& profile, colour::RowLayout layout,
                                           IgnoredMetadata& ignored) {
  std::optional<colour::RowTransform> transform = colour::RowTransform::ToSrgb(profile, layout);
  if (!transform) ignored.icc = true;
  return transform;
}

}  // namespace

// Any one of the three options is enough to need the metadata.
bool ReadsMetadata(const JobSettings& settings) {
  return settings.autoOrient || settings.keptMetadata != 0 ||
         settings.colour != ColourHandling::kAsRead;
}

jpeg::SourceMetadata MetadataRequest(const JobSettings& settings) {
  jpeg::SourceMetadata request;
  request.inksThroughProfile = settings.colour != ColourHandling::kAsRead;
  return request;
}

int EffectiveTransformCode(const JobSettings& settings, const jpeg::SourceMetadata& source,
                           int transformCode, IgnoredMetadata& ignored) {
  // Without --auto-orient the EXIF block is not parsed here, so damage to it is not flagged by
  // this step.
  if (!settings.autoOrient) return transformCode;
  const std::optional<exif::ExifBlock> block = CheckedExif(source, ignored);
  // A missing or damaged block passes orientation 0. The upright turn is composed before the
  // album's code, giving one turn for both.
  const int upright = TransformCodeOfOrientation(block ? block->orientation : 0);
  return ComposeTransformCodes(upright, transformCode);
}

OutputColours ChooseOutputColours(const JobSettings& settings, const jpeg::SourceMetadata& source,
                                  bool greySource, IgnoredMetadata& ignored) {
  OutputColours colours;
  // Under kAsRead nothing changes; kByProfile inks were already converted by the reader, so no
  // further conversion or profile is needed.
  if (settings.colour == ColourHandling::kAsRead || source.inks == jpeg::InkColours::kByProfile) {
    return colours;
  }
  const std::optional<std::vector<std::uint8_t>> bytes = jpeg::IccProfileOf(source);
  // A present but empty profile counts as none and sets no flag; bytes that could not be had at
  // all count as damage.
  if (bytes && bytes->empty()) return colours;
  const std::optional<colour::Profile> profile =
      bytes ? colour::Profile::Parse(*bytes) : std::nullopt;
  if (!profile) {
    ignored.icc = true;
    return colours;
  }
  // True for a source with inks of any kind other than kNone; RGB and grey profiles do not fit
  // them and fall through to the misfit flag.
  const bool inks = source.inks != jpeg::InkColours::kNone;
  switch (profile->Space()) {
    case colour::ProfileSpace::kRgb:
      if (inks) break;
      // The profile travels only where the output can carry it whole.
      if (settings.colour == ColourHandling::kKeep &&
          settings.outputFormat == OutputFormat::kJpeg && jpeg::IccMarkers(*bytes)) {
        colours.profile = *bytes;
      } else {
        colours.toSrgb = ToSrgb(*profile, colour::RowLayout::kBgr, ignored);
      }
      return colours;
    case colour::ProfileSpace::kGrey:
      // A grey profile with a colour picture falls through to the misfit flag.
      if (!greySource) break;
      colours.toSrgb = ToSrgb(*profile, colour::RowLayout::kGreyAsBgr, ignored);
      return colours;
    case colour::ProfileSpace::kCmyk:
      // The reader found it fit the inks, but could not convert through it.
      if (inks) {
        ignored.icc = true;
        return colours;
      }
      // A CMYK profile for a picture without inks is a misfit.
      break;
    case colour::ProfileSpace::kOther:
      break;
  }
  // Reached only by a break out of the switch: the profile's colour space does not suit the
  // picture.
  ignored.iccMisfit = true;
  return colours;
}

void ConvertRows(const colour::RowTransform& transform, DibImage& picture) {
  for (std::uint32_t y = 0; y < picture.AbsHeight(); ++y) {
    std::uint8_t* row = picture.LineFromTop(y);
    // Converts in place, each row read and written through the same pointer, Width() pixels at a
    // time.
    transform.Convert(row, row, static_cast<std::uint32_t>(picture.Width()));
  }
}

std::vector<jpeg::Marker> OutputMarkers(const JobSettings& settings,
                                        const jpeg::SourceMetadata& source, int transformCode,
                                        std::string_view caption, std::uint32_t width,
                                        std::uint32_t height,
                                        const std::vector<std::uint8_t>& profile,
                                        IgnoredMetadata& ignored) {
  std::vector<jpeg::Marker> markers;
  if (settings.keptMetadata & kKeepExif) {
    // Turned by its orientation, the picture is upright whatever the album's code did after.
    const bool turned = settings.autoOrient ||
                        (transformCode >= kTransformClockwise && transformCode <= kTransformFlip);
    if (const std::optional<exif::ExifBlock> block = CheckedExif(source, ignored)) {
      // Drops GPS unless kKeepGps is set, and records the written size.
      const exif::ExifChanges changes{turned, !(settings.keptMetadata & kKeepGps),
                                      std::pair{width, height}};
      if (auto rewritten = exif::RewriteExif(*source.exif, *block, changes)) {
        markers.push_back({jpeg::kMarkerApp1, std::move(*rewritten)});
      } else {
        // A block that parsed but could not be rewritten is dropped and flagged, never copied
        // unchanged.
        ignored.exif = true;
      }
    }
  }
  if ((settings.keptMetadata & kKeepXmp) && source.xmp) {
    markers.push_back({jpeg::kMarkerApp1, *source.xmp});
  }
  if (!profile.empty()) {
    // The profile is non-empty only when ChooseOutputColours kept it, after IccMarkers had already
    // split it; value_or covers a failed split.
    for (jpeg::Marker& chunk : jpeg::IccMarkers(profile).value_or(std::vector<jpeg::Marker>{})) {
      markers.push_back(std::move(chunk));
    }
  }
  // A non-empty caption replaces the source's comments; an empty one falls back to the kept
  // comments.
  if (settings.captionComment && !caption.empty()) {
    markers.push_back(jpeg::CommentMarker(platform::Cp932ToUtf8Lossy(caption)));
  } else if (settings.keptMetadata & kKeepComment) {
    for (const std::vector<std::uint8_t>& comment : source.comments) {
      markers.push_back({jpeg::kMarkerComment, comment});
    }
  }
  return markers;
}

}  // namespace zel
