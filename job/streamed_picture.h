// The road of a JPEG picture that needs no quarter turn: the decoder hands its lines to the
// resampler as they come, and the resampler its rows to the encoder, so that neither the
// full-size picture nor the output is ever held whole. The bytes written are those of the whole
// picture's road; the steps, stops and failures are ProducePicture's.
#pragma once

#include <memory>
#include <string_view>

#include "job/picture_road.h"

namespace zel {

// Null, with nothing done that shows, when the picture does not take this road: it is not chosen
// as a JPEG, its header does not let it be read (the whole picture's road then says why), or it
// needs a quarter turn.
std::unique_ptr<PictureRoad> OpenStreamedRoad(JobProgress& progress, const JobSettings& settings,
                                              std::string_view sourcePath, int transformCode,
                                              std::string_view caption,
                                              const OutputNamer& outputPath);

}  // namespace zel
