// A plug-in picture read a line at a time, top line first, in 24 bits: the lines the job's
// streamed road resamples as they come, so that a plug-in picture is never held whole. Only a
// plug-in that offers rows (zelresize/spi_optional.h) reads this way; every other picture, and
// one whose opening fails here, is read whole by DecodeWithPlugins, which then says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagein/plugin_host.h"
#include "platform/host.h"

namespace zel {

class PluginRowReader {
 public:
  PluginRowReader() = default;
  ~PluginRowReader();
  PluginRowReader(const PluginRowReader&) = delete;
  PluginRowReader& operator=(const PluginRowReader&) = delete;

  // True when lines can be read: the plug-in DecodeWithPlugins would ask first offers rows and
  // opened the picture, which has at most `maxPixels` pixels. False, with nothing kept, otherwise.
  [[nodiscard]] bool Open(std::string_view path, platform::File& file, std::uint64_t maxPixels);

  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  // Every pixel is a grey level, as the plug-in says.
  bool GreyLevels() const { return greyLevels_; }

  // The picture's ICC profile through the same plug-in, as ReadPluginProfile hands it on.
  std::optional<std::vector<std::uint8_t>> Profile() const;

  // The next line into `line`: 3 x Width() bytes blue, green, red. False when the plug-in failed,
  // and for every line after that.
  [[nodiscard]] bool ReadLine(std::uint8_t* line);

 private:
  void Close();

  PluginRowCalls calls_;
  std::string hostPath_;
  ZelSpiRowReader* reader_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  bool greyLevels_ = false;
  bool failed_ = false;
};

}  // namespace zel
