#include "job/memory_budget.h"

#include <chrono>
#include <optional>

#include "imagein/jpeg_reader.h"
#include "imagein/loader_dispatch.h"
#include "imagein/plugin_rows.h"
#include "imagein/reader_choice.h"
#include "imageproc/transform.h"
#include "job/target_size.h"
#include "platform/host.h"
#include "platform/memory.h"

namespace zel {
namespace {

// Rows in passing, the codec's tables, the resampler's rings and the writer's buffers: a few
// megabytes whatever the picture.
constexpr std::uint64_t kBuffersBytes = std::uint64_t{8} << 20;

constexpr std::uint64_t kFallbackBudget = std::uint64_t{2} << 30;

// How often a waiting picture looks at the stop request, which comes without a notification.
constexpr std::chrono::milliseconds kStopPoll{20};

// Codes that turn a quarter, and so hold the whole picture in 24 bits twice. With the EXIF
// orientation asked for, any picture may turn.
bool MayTurnQuarter(const JobSettings& settings, int transformCode) {
  switch (transformCode) {
    case kTransformClockwise:
    case kTransformCounterClockwise:
    case kTransformTranspose:
    case kTransformTransverse:
      return true;
    default:
      return settings.autoOrient;
  }
}

// What the header tells of the picture as it is decoded.
struct Decoded {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t bitDepth = 24;
  std::uint64_t codecBytes = 0;
  bool streamed = false;  // read line by line: the picture is never held whole
};

std::optional<Decoded> ReadDecoded(const JobSettings& settings, std::string_view path,
                                   int transformCode) {
  // A JPEG by its name and first bytes is read by the built-in reader, which tells what its codec
  // holds; every other picture by whichever reader takes it.
  const auto dot = path.rfind('.');
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (dot != std::string_view::npos && file.IsOpen()) {
    FileByteSource source(file);
    if (ChooseReaders(path.substr(dot + 1), source).beforePlugins == PictureKind::kJpeg) {
      if (const std::optional<JpegFootprint> jpeg = ReadJpegFootprint(source)) {
        return Decoded{jpeg->width, jpeg->height, 8u * jpeg->components, jpeg->codecBytes,
                       !MayTurnQuarter(settings, transformCode)};
      }
    }
  }
  PictureInfoRecord record;
  if (!ReadPictureInfo(path, record) || record.width <= 0 || record.height == 0) {
    return std::nullopt;
  }
  // A plug-in that hands the picture over row by row never has it held whole either, only the
  // lines it decodes ahead.
  PluginRowReader rows;
  const bool streamed = file.IsOpen() && !MayTurnQuarter(settings, transformCode) &&
                        rows.Open(path, file, settings.maxPixels);
  return Decoded{
      static_cast<std::uint64_t>(record.width),
      static_cast<std::uint64_t>(record.height < 0 ? -std::int64_t{record.height} : record.height),
      static_cast<std::uint64_t>(record.bitDepth > 0 ? record.bitDepth : 24),
      streamed ? rows.AheadBytes() : 0, streamed};
}

}  // namespace

std::uint64_t DefaultMemoryBudget() {
  const std::uint64_t usable = platform::UsableMemory();
  return usable > 0 ? usable / 2 : kFallbackBudget;
}

std::uint64_t MemoryBudgetOf(const JobSettings& settings) {
  return settings.memoryBudget > 0 ? settings.memoryBudget : DefaultMemoryBudget();
}

std::uint64_t EstimatePictureMemory(const JobSettings& settings, std::string_view path,
                                    int transformCode) {
  const std::optional<Decoded> decoded = ReadDecoded(settings, path, transformCode);
  if (!decoded) return kBuffersBytes;
  // The sizes are within what a header can state (32 bits a side): the products cannot wrap.
  const std::uint64_t pixels = decoded->width * decoded->height;
  std::uint64_t bytes = kBuffersBytes + decoded->codecBytes;
  if (!decoded->streamed) {
    bytes += pixels * decoded->bitDepth / 8;                // as decoded
    if (decoded->bitDepth != 24) bytes += pixels * 3;       // brought to 24 bits
    if (MayTurnQuarter(settings, transformCode)) bytes += pixels * 3;  // turned
  }
  const TargetSize target = ComputeTargetSize(settings, static_cast<std::uint32_t>(decoded->width),
                                              static_cast<std::uint32_t>(decoded->height));
  // A target too large to make fails before it is allocated.
  if (UsableTargetSize(target)) bytes += target.width * target.height * 3;
  return bytes;
}

bool MemoryBudget::Admit(std::uint32_t turn, std::uint64_t cost,
                         const std::function<bool()>& ending) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (ending()) return false;
    if (turn == nextTurn_ && (pictures_ == 0 || (inFlight_ <= bytes_ && cost <= bytes_ - inFlight_))) {
      break;
    }
    changed_.wait_for(lock, kStopPoll);
  }
  ++nextTurn_;
  ++pictures_;
  inFlight_ += cost;
  lock.unlock();
  // The next turn may fit beside this one.
  changed_.notify_all();
  return true;
}

void MemoryBudget::Release(std::uint64_t cost) {
  {
    std::lock_guard lock(mutex_);
    --pictures_;
    inFlight_ -= cost;
  }
  changed_.notify_all();
}

}  // namespace zel
