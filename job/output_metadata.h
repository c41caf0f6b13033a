// What the job's metadata options do with a picture: --auto-orient turns a JPEG by its EXIF
// Orientation before the album's TransformCode (one turn, composed of both); --keep-metadata
// copies its EXIF block and ICC profile into a JPEG output; --caption-comment writes the item's
// caption, in UTF-8, as the output's comment. With all three off a JPEG is read and written as
// without them.
//
// The EXIF block kept tells the truth about the pixels written: its thumbnail (IFD1) is dropped,
// as it shows the picture before resizing, and its Orientation becomes 1 when the picture was
// turned, by its orientation or by its album code, since the pixels are then stored as they are
// to be seen. A picture written as read keeps its Orientation. A damaged block or profile (one
// that points outside itself, or chunks that do not make one profile) is not used, and said so.
#pragma once

#include <string_view>
#include <vector>

#include "codec/jpeg_metadata.h"
#include "job/job_settings.h"

namespace zel {

// Metadata the options asked for that was damaged, and so not used.
struct IgnoredMetadata {
  bool exif = false;
  bool icc = false;
};

// True when the options need the source's metadata read.
bool ReadsMetadata(const JobSettings& settings);

// The code the picture is turned by: `transformCode`, after the EXIF orientation with
// --auto-orient.
int EffectiveTransformCode(const JobSettings& settings, const jpeg::SourceMetadata& source,
                           int transformCode, IgnoredMetadata& ignored);

// The markers the JPEG output of a picture with the album's `transformCode` gets.
std::vector<jpeg::Marker> OutputMarkers(const JobSettings& settings,
                                        const jpeg::SourceMetadata& source, int transformCode,
                                        std::string_view caption, IgnoredMetadata& ignored);

}  // namespace zel
