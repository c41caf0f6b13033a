// What the job's metadata and colour options do with a picture: --auto-orient turns a JPEG by its
// EXIF Orientation before the album's TransformCode (one turn, composed of both); --keep-metadata
// copies the chosen parts of a JPEG's metadata into a JPEG output; --colour decides the colours
// and the profile written; --caption-comment writes the item's caption, in UTF-8, as the output's
// comment, in place of the source's. With all of them off (the desktop program's settings) a
// picture is read and written as without them.
//
// The EXIF block kept tells the truth about the pixels written: its thumbnail (IFD1) is dropped,
// as it shows the picture before resizing; its Orientation becomes 1 when the picture was turned,
// by its orientation or by its album code, since the pixels are then stored as they are to be
// seen; its PixelXDimension and PixelYDimension give the written size. A picture written as read
// keeps its Orientation. The GPS position goes unless it is asked for.
//
// Colours: a CMYK picture with a CMYK profile is read through it to sRGB; a grey profile converts
// a grey picture to sRGB. An RGB profile goes with a JPEG output under ColourHandling::kKeep, the
// pixels left as they are; under kSrgb, or for outputs that carry no profile here, the pixels are
// converted to sRGB. So a grey or CMYK profile is never written with the colour picture the job
// writes. A damaged profile (chunks that do not make one, bytes the colour engine cannot read) or
// one for other colours than the picture's is not used, and said so, as is a damaged EXIF block.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "codec/colour_profile.h"
#include "codec/jpeg_metadata.h"
#include "imagein/dib_image.h"
#include "job/job_settings.h"

namespace zel {

// Metadata the options asked for that was not used, and why.
struct IgnoredMetadata {
  bool exif = false;       // the EXIF block is damaged
  bool icc = false;        // the colour profile is damaged
  bool iccMisfit = false;  // the colour profile is for other colours than the picture's

  bool Any() const { return exif || icc || iccMisfit; }
  void Add(const IgnoredMetadata& other) {
    exif = exif || other.exif;
    icc = icc || other.icc;
    iccMisfit = iccMisfit || other.iccMisfit;
  }
};

// True when the options need the source's metadata read.
bool ReadsMetadata(const JobSettings& settings);

// What the reader is asked besides the metadata: the inks of a CMYK picture through its profile
// when the colours are managed.
jpeg::SourceMetadata MetadataRequest(const JobSettings& settings);

// The code the picture is turned by: `transformCode`, after the EXIF orientation with
// --auto-orient.
int EffectiveTransformCode(const JobSettings& settings, const jpeg::SourceMetadata& source,
                           int transformCode, IgnoredMetadata& ignored);

// How the output's colours are made from the source's.
struct OutputColours {
  std::optional<colour::RowTransform> toSrgb;  // the written rows go through it
  std::vector<std::uint8_t> profile;           // written with a JPEG output; empty for none
};

// `greySource`: the picture was read as grey levels.
OutputColours ChooseOutputColours(const JobSettings& settings, const jpeg::SourceMetadata& source,
                                  bool greySource, IgnoredMetadata& ignored);

// Converts the rows of a 24-bit picture in place.
void ConvertRows(const colour::RowTransform& transform, DibImage& picture);

// The markers the JPEG output of a picture with the album's `transformCode` gets, written at
// `width` x `height` with `profile`.
std::vector<jpeg::Marker> OutputMarkers(const JobSettings& settings,
                                        const jpeg::SourceMetadata& source, int transformCode,
                                        std::string_view caption, std::uint32_t width,
                                        std::uint32_t height,
                                        const std::vector<std::uint8_t>& profile,
                                        IgnoredMetadata& ignored);

}  // namespace zel
