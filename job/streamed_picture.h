// The road of a JPEG picture, and of a plug-in picture whose plug-in hands it over row by row
// (imagein/plugin_rows.h): the decoder hands its lines to the resampler as they come, and the
// resampler its rows to the encoder, so that neither the full-size picture nor the output is ever
// held whole. A picture turned a quarter holds its output, made a band of columns at a time, and
// the few source lines a band reads. The bytes written are those of the whole picture's road; the
// steps, stops and failures are ProducePicture's.
#pragma once

#include <memory>
#include <string_view>

#include "job/picture_road.h"

namespace zel {

// Null, with nothing done that shows, when the picture does not take this road: it is chosen for
// neither the JPEG reader nor a plug-in that reads rows, its header does not let it be read that
// way (the whole picture's road then says why), or it is turned a quarter and keeps its size.
std::unique_ptr<PictureRoad> OpenStreamedRoad(JobProgress& progress, const JobSettings& settings,
                                              std::string_view sourcePath, int transformCode,
                                              std::string_view caption,
                                              const OutputNamer& outputPath);

}  // namespace zel
