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

#include "imagein/loader_error.h"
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
// kMaxDibBytes of pixels. The header block the host keeps always has the plain form the built-in
// readers make (a 40-byte header and, below 16 bits, a full table of 2^depth entries), so that
// consumers may read the whole table. False when the blocks are refused (they are then freed).
bool AdoptPluginPicture(PluginBlocks& blocks, DibImage& image) {
  if (blocks.header == nullptr || blocks.pixels == nullptr) return false;
  BitmapInfoHeader h;
  std::memcpy(&h, blocks.header, sizeof h);
  if (h.biSize < sizeof h || h.biSize > kMaxInfoHeaderBytes) return false;
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  if (h.biCompression != 0) return false;
  const std::uint32_t fullTable = StandardColorEntries(h.biBitCount);
  const std::uint32_t given = h.biBitCount < 16 && h.biClrUsed != 0 ? h.biClrUsed : fullTable;
  if (given > fullTable) return false;
  const std::uint64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
  const std::uint64_t pixelBytes =
      DibRowBytes(static_cast<std::uint32_t>(h.biWidth), h.biBitCount) * rows;
  if (pixelBytes == 0 || pixelBytes > kMaxDibBytes) return false;

  const std::size_t headerBytes = sizeof h + 4 * std::size_t{fullTable};
  DibBlock header;
  if (h.biSize == sizeof h && given == fullTable) {
    header = DibBlock::Adopt(std::exchange(blocks.header, nullptr), headerBytes);
  } else {
    header = DibBlock::Allocate(headerBytes);
    if (header.empty()) return false;
    const auto* source = static_cast<const std::uint8_t*>(blocks.header);
    std::memcpy(header.data() + sizeof h, source + h.biSize, 4 * std::size_t{given});
    h.biSize = sizeof h;
    std::memcpy(header.data(), &h, sizeof h);
  }
  image.header = std::move(header);
  image.pixels = DibBlock::Adopt(std::exchange(blocks.pixels, nullptr), pixelBytes);
  return true;
}

// The file opened for reading, and its host path for the plug-in; nullopt when it cannot be had.
struct OpenedFile {
  platform::File file;
  std::string hostPath;
};

std::optional<OpenedFile> OpenForPlugin(std::string_view path) {
  OpenedFile opened{platform::File::Open(path, platform::OpenMode::Read), {}};
  if (!opened.file.IsOpen()) return std::nullopt;
  auto host = platform::HostPathOf(path);
  if (!host) return std::nullopt;
  opened.hostPath = std::move(*host);
  return opened;
}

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

int DecodeResultCode(int pluginResult) {
  return pluginResult == ZEL_SPI_CANCELLED ? kLoaderCancelled : kLoaderDecoderFailure;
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
  if (!FindPluginsInCommonFiles()) FindPluginsBesideProgram();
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

int DecodeWithPlugins(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                      DibImage& image) {
  image = DibImage{};
  if (progress == nullptr) {
    progress = NoProgress;
    userData = 0;
  }
  std::shared_lock lock(tableMutex);
  for (std::size_t i = 0; i < table.count; ++i) {
    const PluginEntry& plugin = table.slots[i];
    if (!plugin.module.IsOpen()) continue;
    auto opened = OpenForPlugin(path);
    if (!opened) {
      SetLoaderError(kLoaderCannotOpen);
      continue;
    }
    const char* hostPath = opened->hostPath.c_str();
    if (plugin.isSupported(hostPath, opened->file.NativeHandle()) == 0) continue;
    PluginBlocks blocks;
    const int result =
        plugin.getPicture(hostPath, 0, 0, &blocks.header, &blocks.pixels, progress, userData);
    if (result == ZEL_SPI_OK && AdoptPluginPicture(blocks, image)) return 1;
    SetLoaderError(DecodeResultCode(result));
  }
  SetLoaderError(kLoaderNotThisFormat);
  return 0;
}

int DecodePreviewWithPlugins(std::string_view path, ProgressCallback progress,
                             std::intptr_t userData, DibImage& image) {
  image = DibImage{};
  if (progress == nullptr) {
    progress = NoProgress;
    userData = 0;
  }
  std::shared_lock lock(tableMutex);
  for (std::size_t i = 0; i < table.count; ++i) {
    const PluginEntry& plugin = table.slots[i];
    if (!plugin.module.IsOpen()) continue;
    auto opened = OpenForPlugin(path);
    if (!opened) continue;
    const char* hostPath = opened->hostPath.c_str();
    if (plugin.isSupported(hostPath, opened->file.NativeHandle()) == 0) continue;

    int result = ZEL_SPI_BAD_DATA;
    for (ZelSpiGetPictureFn call : {plugin.getPreview, plugin.getPicture}) {
      PluginBlocks blocks;
      result = RunOnWorker(
          [&] { return call(hostPath, 0, 0, &blocks.header, &blocks.pixels, progress, userData); });
      if (result == ZEL_SPI_OK && AdoptPluginPicture(blocks, image)) return 1;
      if (result == ZEL_SPI_OK) result = ZEL_SPI_BAD_DATA;  // refused blocks count as a failure
    }
    SetLoaderError(DecodeResultCode(result));
  }
  SetLoaderError(kLoaderNotThisFormat);
  return 0;
}

int PluginPictureInfo(std::string_view path, PictureInfoRecord& record) {
  std::shared_lock lock(tableMutex);
  for (std::size_t i = 0; i < table.count; ++i) {
    const PluginEntry& plugin = table.slots[i];
    if (!plugin.module.IsOpen()) break;
    std::string hostPath;
    {
      auto opened = OpenForPlugin(path);
      if (!opened) continue;
      if (plugin.isSupported(opened->hostPath.c_str(), opened->file.NativeHandle()) == 0) continue;
      hostPath = std::move(opened->hostPath);
    }
    ZelSpiPictureInfo info{};
    const int result = plugin.getPictureInfo(hostPath.c_str(), 0, 0, &info);
    DibBlock text =
        DibBlock::Adopt(info.text, info.text != nullptr ? std::strlen(info.text) + 1 : 0);
    if (result != ZEL_SPI_OK) continue;
    record.left = info.left;
    record.top = info.top;
    record.width = info.width;
    record.height = info.height;
    record.xDensity = info.xDensity;
    record.yDensity = info.yDensity;
    record.bitDepth = info.bitDepth;
    record.text = std::move(text);
    return 1;
  }
  return 0;
}

}  // namespace zel
