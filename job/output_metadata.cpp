#include "job/output_metadata.h"

#include <optional>
#include <utility>

#include "codec/exif.h"
#include "imageproc/transform.h"
#include "platform/host.h"

namespace zel {
namespace {

// The source's EXIF block when it has a sound one; `ignored.exif` when it has a damaged one.
std::optional<exif::ExifBlock> CheckedExif(const jpeg::SourceMetadata& source,
                                           IgnoredMetadata& ignored) {
  if (!source.exif) return std::nullopt;
  std::optional<exif::ExifBlock> block = exif::ParseExif(*source.exif);
  if (!block) ignored.exif = true;
  return block;
}

}  // namespace

bool ReadsMetadata(const JobSettings& settings) {
  return settings.autoOrient || settings.keepMetadata;
}

int EffectiveTransformCode(const JobSettings& settings, const jpeg::SourceMetadata& source,
                           int transformCode, IgnoredMetadata& ignored) {
  if (!settings.autoOrient) return transformCode;
  const std::optional<exif::ExifBlock> block = CheckedExif(source, ignored);
  const int upright = TransformCodeOfOrientation(block ? block->orientation : 0);
  return ComposeTransformCodes(upright, transformCode);
}

std::vector<jpeg::Marker> OutputMarkers(const JobSettings& settings,
                                        const jpeg::SourceMetadata& source, int transformCode,
                                        std::string_view caption, IgnoredMetadata& ignored) {
  std::vector<jpeg::Marker> markers;
  if (settings.keepMetadata) {
    // Turned by its orientation, the picture is upright whatever the album's code did after.
    const bool turned = settings.autoOrient ||
                        (transformCode >= kTransformClockwise && transformCode <= kTransformFlip);
    if (const std::optional<exif::ExifBlock> block = CheckedExif(source, ignored)) {
      if (auto rewritten = exif::RewriteExif(*source.exif, *block, turned)) {
        markers.push_back({jpeg::kMarkerApp1, std::move(*rewritten)});
      } else {
        ignored.exif = true;
      }
    }
    if (std::optional<std::vector<jpeg::Marker>> icc = jpeg::IccMarkers(source)) {
      for (jpeg::Marker& chunk : *icc) markers.push_back(std::move(chunk));
    } else {
      ignored.icc = true;
    }
  }
  if (settings.captionComment && !caption.empty()) {
    markers.push_back(jpeg::CommentMarker(platform::Cp932ToUtf8Lossy(caption)));
  }
  return markers;
}

}  // namespace zel
