#include "imagein/plugin_host.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/path_routines.h"

namespace zel {
namespace {

// Slots for every "*.spi" entry found; the first `count` hold the loaded plug-ins.
struct PluginTable {
  std::vector<PluginEntry> slots;
  std::size_t count = 0;
};

std::shared_mutex tableMutex;
PluginTable table;
// Plug-ins are written for programs that call them from one thread at a time; a job that makes
// several pictures at once takes turns here. The thread in a call may come back through its
// progress function (the desktop program paints while it waits), as it always could.
std::recursive_mutex callMutex;

void InstallTable(PluginTable replacement) {
  PluginTable old;
  {
    std::unique_lock lock(tableMutex);
    old = std::exchange(table, std::move(replacement));
  }
  // `old` unloads its libraries here, outside the lock.
}

template <typename Function>
Function Lookup(const platform::Library& library, const char* name) {
  return reinterpret_cast<Function>(library.Symbol(name));
}

// The two blocks a plug-in handed back, freed with free() unless taken over.
struct PluginBlocks {
  void* header = nullptr;
  void* pixels = nullptr;
  PluginBlocks() = default;
  PluginBlocks(const PluginBlocks&) = delete;
  PluginBlocks& operator=(const PluginBlocks&) = delete;
  ~PluginBlocks() {
    std::free(header);
    std::free(pixels);
  }
};

constexpr std::uint32_t kMaxInfoHeaderBytes = 124;  // the longest bitmap header there is

// Turns a plug-in's blocks into a DibImage after checking that the header describes a picture
// every consumer can take: 40 to 124 header bytes, width >= 1, height != 0, a depth of 1, 4, 8,
// 16, 24 or 32 bits, no compression, a colour table no longer than the depth allows, and at most
// kMaxDibBytes of pixels; and no more than `maxPixels` pixels (kTooLarge). The header block the
// host keeps always has the plain form the built-in readers make (a 40-byte header and, below 16
// bits, a full table of 2^depth entries), so that consumers may read the whole table. Refused
// blocks are freed.
LoadResult AdoptPluginPicture(PluginBlocks& blocks, std::uint64_t maxPixels, DibImage& image) {
  if (blocks.header == nullptr || blocks.pixels == nullptr) return LoadResult::kDecoderFailure;
  BitmapInfoHeader h;
  std::memcpy(&h, blocks.header, sizeof h);
  if (h.biSize < sizeof h || h.biSize > kMaxInfoHeaderBytes) return LoadResult::kDecoderFailure;
  if (h.biWidth > 0 && !WithinPixelLimit(h.biWidth, h.biHeight, maxPixels)) {
    return LoadResult::kTooLarge;
  }
  const std::optional<DibLayout> layout = LayoutOf(h);
  if (!layout || !IsStandardDepth(h.biBitCount) || h.biCompression != 0) {
    return LoadResult::kDecoderFailure;
  }
  const std::uint32_t fullTable = StandardColorEntries(h.biBitCount);
  const std::uint32_t given = h.biBitCount < 16 && h.biClrUsed != 0 ? h.biClrUsed : fullTable;
  if (given > fullTable) return LoadResult::kDecoderFailure;

  const std::size_t headerBytes = sizeof h + 4 * std::size_t{fullTable};
  DibBlock header;
  if (h.biSize == sizeof h && given == fullTable) {
    header = DibBlock::Adopt(std::exchange(blocks.header, nullptr), headerBytes);
  } else {
    header = DibBlock::Allocate(headerBytes);
    if (header.empty()) return LoadResult::kOutOfMemory;
    const auto* source = static_cast<const std::uint8_t*>(blocks.header);
    std::memcpy(header.data() + sizeof h, source + h.biSize, 4 * std::size_t{given});
    h.biSize = sizeof h;
    std::memcpy(header.data(), &h, sizeof h);
  }
  image.header = std::move(header);
  image.pixels = DibBlock::Adopt(std::exchange(blocks.pixels, nullptr), layout->imageBytes);
  return LoadResult::kLoaded;
}

// Offers the file to the loaded plug-ins in table order and calls `use` with each one whose
// IsSupported accepts it, until `use` answers true. Every plug-in finds the file at its start,
// whatever the one before it read. `stopAtEmptySlot` ends the offer at the first empty slot
// instead of passing over it.
template <typename Use>
bool OfferToPlugins(const std::string& hostPath, platform::File& file, bool stopAtEmptySlot,
                    Use use) {
  std::shared_lock lock(tableMutex);
  std::lock_guard oneCaller(callMutex);
  for (std::size_t i = 0; i < table.count; ++i) {
    const PluginEntry& plugin = table.slots[i];
    if (!plugin.module.IsOpen()) {
      if (stopAtEmptySlot) break;
      continue;
    }
    if (file.Seek(0, platform::SeekFrom::Begin) != 0) continue;
    if (plugin.isSupported(hostPath.c_str(), file.NativeHandle()) == 0) continue;
    if (use(plugin)) return true;
  }
  return false;
}

// The path forms of the routines below: the file opened once for all the plug-ins. nullopt when
// it cannot be opened or has no host path to give them.
template <typename Offer>
auto WithOpenFile(std::string_view path, Offer offer)
    -> std::optional<decltype(offer(std::declval<platform::File&>()))> {
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (!file.IsOpen()) return std::nullopt;
  return offer(file);
}

std::optional<std::string> HostPathFor(std::string_view path) { return platform::HostPathOf(path); }

// Runs one plug-in call on a short-lived worker thread and waits for it. When no thread can be
// started, the call runs here instead of waiting for a worker that never comes.
int RunOnWorker(const std::function<int()>& call) {
  int result = 0;
  try {
    std::thread worker([&] { result = call(); });
    worker.join();
    return result;
  } catch (const std::system_error&) {
    return call();
  }
}

// Decodes with each accepting plug-in in turn, `call` choosing its entry points, until one
// delivers. kNotThisFormat when none accepted the file; otherwise the failure of the first one
// that did, which knew the file.
template <typename Call>
LoadResult DecodeWith(std::string_view path, platform::File& file, DibImage& image, Call call) {
  image = DibImage{};
  LoadResult result = LoadResult::kNotThisFormat;
  const std::optional<std::string> hostPath = HostPathFor(path);
  if (hostPath) {
    OfferToPlugins(*hostPath, file, false, [&](const PluginEntry& plugin) {
      result = AfterNextReader(result, call(plugin, hostPath->c_str()));
      return IsLoaded(result);
    });
  }
  return result;
}

// What a plug-in's failure code means; the codes beyond 1 are the interface's suggestions.
LoadResult FromPluginResult(int result) {
  switch (result) {
    case ZEL_SPI_CANCELLED:
      return LoadResult::kCancelled;
    case ZEL_SPI_OUT_OF_MEMORY:
      return LoadResult::kOutOfMemory;
    default:
      return LoadResult::kDecoderFailure;
  }
}

// Asks the plug-in for the picture's size before it decodes anything: kTooLarge when it has more
// than `maxPixels` pixels. A plug-in that cannot tell is left to decode, and the delivered picture
// is measured instead.
LoadResult CheckDeclaredSize(const PluginEntry& plugin, const char* hostPath,
                             std::uint64_t maxPixels) {
  ZelSpiPictureInfo info{};
  const int result = plugin.getPictureInfo(hostPath, 0, 0, &info);
  std::free(info.text);
  if (result == ZEL_SPI_OK && !WithinPixelLimit(info.width, info.height, maxPixels)) {
    return LoadResult::kTooLarge;
  }
  return LoadResult::kLoaded;
}

// One plug-in call that hands back a picture: kLoaded with `image` filled, else why not.
LoadResult GetPictureFrom(ZelSpiGetPictureFn call, const char* hostPath, ProgressCallback progress,
                          std::intptr_t userData, bool onWorker, std::uint64_t maxPixels,
                          DibImage& image) {
  PluginBlocks blocks;
  const auto run = [&] {
    return call(hostPath, 0, 0, &blocks.header, &blocks.pixels, progress, userData);
  };
  const int result = onWorker ? RunOnWorker(run) : run();
  if (result != ZEL_SPI_OK) return FromPluginResult(result);
  return AdoptPluginPicture(blocks, maxPixels, image);
}

}  // namespace

int LoadPlugin(PluginEntry& entry, std::string_view libraryPath) {
  entry = PluginEntry{};
  platform::Library library = platform::Library::Open(libraryPath);
  if (!library.IsOpen()) return 0;
  auto getPluginInfo = Lookup<ZelSpiGetPluginInfoFn>(library, "GetPluginInfo");
  if (getPluginInfo == nullptr) return 0;
  char version[256] = {};
  getPluginInfo(0, version, sizeof version);
  version[sizeof version - 1] = '\0';
  if (std::strcmp(version, ZEL_SPI_VERSION) != 0) return 0;

  PluginEntry loaded;
  loaded.getPluginInfo = getPluginInfo;
  loaded.isSupported = Lookup<ZelSpiIsSupportedFn>(library, "IsSupported");
  loaded.getPictureInfo = Lookup<ZelSpiGetPictureInfoFn>(library, "GetPictureInfo");
  loaded.getPicture = Lookup<ZelSpiGetPictureFn>(library, "GetPicture");
  loaded.getPreview = Lookup<ZelSpiGetPictureFn>(library, "GetPreview");
  if (loaded.isSupported == nullptr || loaded.getPictureInfo == nullptr ||
      loaded.getPicture == nullptr || loaded.getPreview == nullptr) {
    return 0;
  }
  PluginRowCalls rows{Lookup<ZelSpiOpenPictureRowsFn>(library, "OpenPictureRows"),
                      Lookup<ZelSpiReadPictureRowsFn>(library, "ReadPictureRows"),
                      Lookup<ZelSpiClosePictureRowsFn>(library, "ClosePictureRows")};
  loaded.getProfile = Lookup<ZelSpiGetPictureProfileFn>(library, "GetPictureProfile");
  if (rows.open != nullptr && rows.read != nullptr && rows.close != nullptr) {
    loaded.rows = rows;
    loaded.rows.getProfile = loaded.getProfile;
  }
  loaded.module = std::move(library);
  loaded.path = std::string(libraryPath);
  entry = std::move(loaded);
  return 1;
}

int vupGRPLoadSusiePlagin(std::string_view folder) {
  std::string pattern(folder);
  platform::EnsureTrailingSeparator(pattern);
  pattern += "*.spi";

  PluginTable loaded;
  const int found = platform::EnumerateFolder(pattern);
  if (found > 0) {
    loaded.slots.resize(static_cast<std::size_t>(found));
    // Files that appear between the two listings find no slot and are left alone.
    platform::EnumerateFolder(
        pattern, [&](std::string_view dir, const platform::EntryInfo& entry, std::uint32_t) {
          if (loaded.count >= loaded.slots.size()) return 0;
          if (!LoadPlugin(loaded.slots[loaded.count], std::string(dir) + entry.name)) return 0;
          ++loaded.count;
          return 1;
        });
  }
  const bool any = loaded.count > 0;
  InstallTable(std::move(loaded));
  return any ? 1 : 0;
}

int FindPluginsInCommonFiles() {
  auto common = platform::CommonFilesFolder();
  if (!common) return 0;
  std::string folder = std::move(*common);
  platform::EnsureTrailingSeparator(folder);
  folder += "ruduzir\\plugin\\";
  return vupGRPLoadSusiePlagin(folder);
}

int FindPluginsBesideProgram() {
  auto folder = platform::ProgramFolder();
  if (!folder) return 0;
  return vupGRPLoadSusiePlagin(*folder);
}

int LoadStartupPlugins() {
  // Finding none in either folder is not an error: the built-in readers remain.
  if (!FindPluginsInCommonFiles() && !FindPluginsBesideProgram()) return 0;
  return static_cast<int>(PluginCount());
}

void UnloadPlugins() { InstallTable(PluginTable{}); }

std::size_t PluginCount() {
  std::shared_lock lock(tableMutex);
  return table.count;
}

std::size_t PluginSlotCount() {
  std::shared_lock lock(tableMutex);
  return table.slots.size();
}

std::string PluginPath(std::size_t slot) {
  std::shared_lock lock(tableMutex);
  if (slot >= table.slots.size() || !table.slots[slot].module.IsOpen()) return {};
  return table.slots[slot].path;
}

LoadResult DecodeWithPlugins(std::string_view path, platform::File& file, ProgressCallback progress,
                             std::intptr_t userData, DibImage& image, std::uint64_t maxPixels,
                             std::optional<std::vector<std::uint8_t>>* profile) {
  if (progress == nullptr) {
    progress = NoProgress;
    userData = 0;
  }
  if (profile != nullptr) profile->reset();
  return DecodeWith(path, file, image, [&](const PluginEntry& plugin, const char* hostPath) {
    const LoadResult size = CheckDeclaredSize(plugin, hostPath, maxPixels);
    if (size != LoadResult::kLoaded) return size;
    const LoadResult result =
        GetPictureFrom(plugin.getPicture, hostPath, progress, userData, false, maxPixels, image);
    if (IsLoaded(result) && profile != nullptr) {
      *profile = ReadPluginProfile(plugin.getProfile, hostPath);
    }
    return result;
  });
}

LoadResult DecodeWithPlugins(std::string_view path, ProgressCallback progress,
                             std::intptr_t userData, DibImage& image, std::uint64_t maxPixels) {
  image = DibImage{};
  return WithOpenFile(path,
                      [&](platform::File& file) {
                        return DecodeWithPlugins(path, file, progress, userData, image, maxPixels);
                      })
      .value_or(LoadResult::kCannotOpen);
}

LoadResult DecodePreviewWithPlugins(std::string_view path, platform::File& file,
                                    ProgressCallback progress, std::intptr_t userData,
                                    DibImage& image, std::uint64_t maxPixels) {
  if (progress == nullptr) {
    progress = NoProgress;
    userData = 0;
  }
  return DecodeWith(path, file, image, [&](const PluginEntry& plugin, const char* hostPath) {
    const LoadResult size = CheckDeclaredSize(plugin, hostPath, maxPixels);
    if (size != LoadResult::kLoaded) return size;
    const LoadResult preview =
        GetPictureFrom(plugin.getPreview, hostPath, progress, userData, true, maxPixels, image);
    if (preview == LoadResult::kLoaded) return preview;
    return GetPictureFrom(plugin.getPicture, hostPath, progress, userData, true, maxPixels, image);
  });
}

LoadResult DecodePreviewWithPlugins(std::string_view path, ProgressCallback progress,
                                    std::intptr_t userData, DibImage& image,
                                    std::uint64_t maxPixels) {
  image = DibImage{};
  return WithOpenFile(path,
                      [&](platform::File& file) {
                        return DecodePreviewWithPlugins(path, file, progress, userData, image,
                                                        maxPixels);
                      })
      .value_or(LoadResult::kCannotOpen);
}

std::optional<std::vector<std::uint8_t>> ReadPluginProfile(ZelSpiGetPictureProfileFn getProfile,
                                                           const char* hostPath) {
  if (getProfile == nullptr) return std::nullopt;
  PluginBlocks blocks;  // the profile in its header slot, freed whatever happens
  std::uint32_t size = 0;
  if (getProfile(hostPath, 0, 0, &blocks.header, &size) != ZEL_SPI_OK || blocks.header == nullptr ||
      size < ZEL_SPI_MIN_PROFILE_BYTES || size > ZEL_SPI_MAX_PROFILE_BYTES) {
    return std::nullopt;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(blocks.header);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::optional<PluginRowCalls> RowCallsOfFirstTaker(std::string_view path, platform::File& file,
                                                   std::string& hostPath) {
  const std::optional<std::string> host = HostPathFor(path);
  if (!host) return std::nullopt;
  std::optional<PluginRowCalls> calls;
  OfferToPlugins(*host, file, false, [&](const PluginEntry& plugin) {
    if (plugin.rows.open != nullptr) calls = plugin.rows;
    return true;
  });
  if (calls) hostPath = *host;
  return calls;
}

int PluginAccepts(std::string_view path, platform::File& file) {
  const std::optional<std::string> hostPath = HostPathFor(path);
  const bool accepted =
      hostPath && OfferToPlugins(*hostPath, file, false, [](const PluginEntry&) { return true; });
  return file.Seek(0, platform::SeekFrom::Begin) == 0 && accepted ? 1 : 0;
}

int PluginPictureInfo(std::string_view path, platform::File& file, PictureInfoRecord& record) {
  const std::optional<std::string> hostPath = HostPathFor(path);
  if (!hostPath) return 0;
  return OfferToPlugins(*hostPath, file, true,
                        [&](const PluginEntry& plugin) {
                          ZelSpiPictureInfo info{};
                          const int result = plugin.getPictureInfo(hostPath->c_str(), 0, 0, &info);
                          DibBlock text = DibBlock::Adopt(
                              info.text, info.text != nullptr ? std::strlen(info.text) + 1 : 0);
                          if (result != ZEL_SPI_OK) return false;
                          record.left = info.left;
                          record.top = info.top;
                          record.width = info.width;
                          record.height = info.height;
                          record.xDensity = info.xDensity;
                          record.yDensity = info.yDensity;
                          record.bitDepth = info.bitDepth;
                          record.text = std::move(text);
                          return true;
                        })
             ? 1
             : 0;
}

int PluginPictureInfo(std::string_view path, PictureInfoRecord& record) {
  return WithOpenFile(path,
                      [&](platform::File& file) { return PluginPictureInfo(path, file, record); })
      .value_or(0);
}

}  // namespace zel
