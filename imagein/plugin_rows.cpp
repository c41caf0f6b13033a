#include "imagein/plugin_rows.h"

#include "imagein/load_result.h"

namespace zel {

PluginRowReader::~PluginRowReader() { Close(); }

void PluginRowReader::Close() {
  if (reader_ != nullptr) calls_.close(reader_);
  reader_ = nullptr;
}

bool PluginRowReader::Open(std::string_view path, platform::File& file, std::uint64_t maxPixels) {
  Close();
  const std::optional<PluginRowCalls> calls = RowCallsOfFirstTaker(path, file, hostPath_);
  if (!calls) return false;
  calls_ = *calls;
  ZelSpiRowHeader header{};
  if (calls_.open(hostPath_.c_str(), 0, 0, ZEL_SPI_ROWS_BGR, &header, &reader_) != ZEL_SPI_OK ||
      reader_ == nullptr) {
    reader_ = nullptr;
    return false;
  }
  // What the plug-in says of the picture is checked as a delivered picture's header would be.
  if (header.width < 1 || header.height < 1 ||
      !WithinPixelLimit(header.width, header.height, maxPixels)) {
    Close();
    return false;
  }
  width_ = static_cast<std::uint32_t>(header.width);
  height_ = static_cast<std::uint32_t>(header.height);
  greyLevels_ = header.greyLevels != 0;
  failed_ = false;
  return true;
}

std::optional<std::vector<std::uint8_t>> PluginRowReader::Profile() const {
  if (reader_ == nullptr) return std::nullopt;
  return ReadPluginProfile(calls_.getProfile, hostPath_.c_str());
}

bool PluginRowReader::ReadLine(std::uint8_t* line) {
  if (reader_ == nullptr || failed_) return false;
  failed_ = calls_.read(reader_, line, 1, static_cast<std::intptr_t>(3) * width_) != ZEL_SPI_OK;
  return !failed_;
}

}  // namespace zel
