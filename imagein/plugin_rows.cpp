/*
 * Reads a plug-in picture line by line through a bounded ring that a separate thread fills ahead
 * of the reader. Open takes the row calls of the first accepting plug-in, opens its reader, checks
 * the declared size, sizes the ring and starts DecodeAhead. ReadLine copies lines out in order.
 * Close stops and joins the thread before closing the plug-in's reader. The counters and flags,
 * guarded by mutex_ and signalled through changed_, hand ring slots between the two threads.
 */
#include "imagein/plugin_rows.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "imagein/load_result.h"

namespace zel {

PluginRowReader::~PluginRowReader() { Close(); }

void PluginRowReader::Close() {
  if (decoder_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    decoder_.join();
  }
  // The plug-in's reader is closed only once no thread uses it.
  if (reader_ != nullptr) calls_.close(reader_);
  reader_ = nullptr;
  ring_.clear();
  ring_.shrink_to_fit();
}

bool PluginRowReader::Open(std::string_view path, platform::File& file, std::uint64_t maxPixels) {
  // Close first, so a second Open drops the earlier thread and reader.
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

  lineBytes_ = std::size_t{3} * width_;
  slots_ = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(kAheadBytes / lineBytes_, 2, height_ > 2 ? height_ : 2));
  decoded_ = taken_ = 0;
  finished_ = stopping_ = false;
  try {
    ring_.resize(lineBytes_ * slots_);
    decoder_ = std::thread([this] { DecodeAhead(); });
  } catch (const std::bad_alloc&) {
    Close();
    return false;
  } catch (const std::system_error&) {
    Close();
    return false;
  }
  return true;
}

void PluginRowReader::DecodeAhead() {
  for (std::uint32_t line = 0; line < height_; ++line) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || decoded_ - taken_ < slots_; });
      if (stopping_) break;
    }
    std::uint8_t* slot = ring_.data() + lineBytes_ * (line % slots_);
    const bool read =
        calls_.read(reader_, slot, 1, static_cast<std::intptr_t>(lineBytes_)) == ZEL_SPI_OK;
    // A failed line is not counted, so ReadLine then finds finished_ with nothing left and returns
    // false.
    if (!read) break;
    {
      const std::lock_guard lock(mutex_);
      ++decoded_;
    }
    changed_.notify_all();
  }
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

std::optional<std::vector<std::uint8_t>> PluginRowReader::Profile() const {
  if (reader_ == nullptr) return std::nullopt;
  return ReadPluginProfile(calls_.getProfile, hostPath_.c_str());
}

bool PluginRowReader::ReadLine(std::uint8_t* line) {
  if (reader_ == nullptr) return false;
  std::uint32_t next = 0;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return decoded_ > taken_ || finished_; });
    if (decoded_ == taken_) return false;  // failed, or past the last line
    next = taken_;
  }
  // Copied outside the lock: the decoding thread does not rewrite this slot until taken_ moves
  // past it.
  std::memcpy(line, ring_.data() + lineBytes_ * (next % slots_), lineBytes_);
  {
    const std::lock_guard lock(mutex_);
    ++taken_;
  }
  changed_.notify_all();
  return true;
}

}  // namespace zel
