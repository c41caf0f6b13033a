// A plug-in picture read a line at a time, top line first, in 24 bits: the lines the job's
// streamed road resamples as they come, so that a plug-in picture is never held whole. Only a
// plug-in that offers rows (zelresize/spi_optional.h) reads this way; every other picture, and
// one whose opening fails here, is read whole by DecodeWithPlugins, which then says why.
//
// The plug-in decodes on a thread of its own, a few lines ahead of the reader, so that decoding
// and resampling run side by side; the lines ahead are bounded (kAheadBytes).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "imagein/plugin_host.h"
#include "platform/host.h"

namespace zel {

class PluginRowReader {
 public:
  // At most this many bytes of lines are decoded ahead (but always two lines).
  static constexpr std::size_t kAheadBytes = std::size_t{2} << 20;

  PluginRowReader() = default;
  // Stops the plug-in after the line it is decoding.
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
  // What the lines decoded ahead hold, in bytes.
  std::size_t AheadBytes() const { return ring_.size(); }

  // The picture's ICC profile through the same plug-in, as ReadPluginProfile hands it on.
  std::optional<std::vector<std::uint8_t>> Profile() const;

  // The next line into `line`: 3 x Width() bytes blue, green, red. False when the plug-in failed,
  // and for every line after that, or past the last line.
  [[nodiscard]] bool ReadLine(std::uint8_t* line);

 private:
  void Close();
  // The decoding thread: lines into the ring until the last, a failure, or Close.
  void DecodeAhead();

  PluginRowCalls calls_;
  std::string hostPath_;
  ZelSpiRowReader* reader_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  bool greyLevels_ = false;

  // The ring of lines decoded ahead: line n lies in slot n % slots_. A slot is written by the
  // decoding thread only while no reader can take it (decoded_ - taken_ < slots_), and read only
  // once decoded_ has passed it.
  std::vector<std::uint8_t> ring_;
  std::size_t lineBytes_ = 0;
  std::uint32_t slots_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint32_t decoded_ = 0;  // lines the plug-in has delivered
  std::uint32_t taken_ = 0;    // lines ReadLine has handed on
  bool finished_ = false;      // the decoding thread does no more: last line, failure or stop
  bool stopping_ = false;      // Close asks the decoding thread to end
  std::thread decoder_;
};

}  // namespace zel
