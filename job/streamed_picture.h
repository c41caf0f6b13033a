// The road of a JPEG picture: the decoder hands its lines to the resampler as they come, and the
// resampler its rows to the encoder, so that neither the full-size picture nor the output is ever
// held whole. A picture turned a quarter holds its output, made a band of columns at a time, and
// the few source lines a band reads. The bytes written are those of the whole picture's road; the
// steps, stops and failures are ProducePicture's.
#pragma once

#include <memory>
#include <string_view>

#include "job/picture_road.h"

namespace zel {

// Null, with nothing done that shows, when the picture does not take this road: it is not chosen
// as a JPEG, its header does not let it be read (the whole picture's road then says why), or it
// is turned a quarter and keeps its size.
std::unique_ptr<PictureRoad> OpenStreamedRoad(JobProgress& progress, const JobSettings& settings,
                                              std::string_view sourcePath, int transformCode,
                                              std::string_view caption,
                                              const OutputNamer& outputPath);

}  // namespace zel
