// The decoder plug-in host: finds "*.spi" libraries, keeps those that speak the "00IN" interface
// (zelresize/spi.h) and offers them the pictures the built-in readers do not take.
//
// The plug-in table is one process-wide table, so that the loaders keep their plain signatures
// (path, progress, output) wherever they are called from: the job, the thumbnail cache and the
// dialogs never carry it around. It is filled once at start-up and emptied at the end:
//
//   int main() {
//     zel::ScopedPlugins plugins;   // LoadStartupPlugins() now, UnloadPlugins() at the end
//     ...                           // LoadDibFile and friends now read PNG, GIF, ...
//   }
//
// Loading and unloading must not overlap a load in progress on another thread; the decode
// routines only read the table and may run on several threads at once (each plug-in call is
// independent; our own plug-ins keep no shared state).
//
// Paths are program paths; the plug-ins receive the matching host paths.
#pragma once

#include <zelresize/spi.h>
#include <zelresize/spi_optional.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagein/dib_image.h"
#include "imagein/load_result.h"
#include "imagein/picture_info.h"
#include "imagein/progress.h"
#include "platform/host.h"

namespace zel {

// A plug-in's row entry points (zelresize/spi_optional.h): all three, or none.
struct PluginRowCalls {
  ZelSpiOpenPictureRowsFn open = nullptr;
  ZelSpiReadPictureRowsFn read = nullptr;
  ZelSpiClosePictureRowsFn close = nullptr;
  ZelSpiGetPictureProfileFn getProfile = nullptr;  // the same plug-in's, when it offers it
};

// One loaded plug-in: its library (not open when the slot is empty), its five entry points and
// those of the optional ones it offers (null when it does not).
struct PluginEntry {
  platform::Library module;
  ZelSpiGetPluginInfoFn getPluginInfo = nullptr;
  ZelSpiIsSupportedFn isSupported = nullptr;
  ZelSpiGetPictureInfoFn getPictureInfo = nullptr;
  ZelSpiGetPictureFn getPicture = nullptr;
  ZelSpiGetPictureFn getPreview = nullptr;
  PluginRowCalls rows;
  ZelSpiGetPictureProfileFn getProfile = nullptr;
  std::string path;  // the library's program path
};

// Start-up: the plug-in folder under Common Files ("<Common Files>\ruduzir\plugin\"), and only
// when that loads none, the program's own folder. Returns the number of plug-ins loaded; finding
// none is not an error.
int LoadStartupPlugins();

// Loads the plug-ins of "<Common Files>\ruduzir\plugin\": 1 when at least one was loaded.
[[nodiscard]] int FindPluginsInCommonFiles();
// Loads the plug-ins of the running program's folder: 1 when at least one was loaded.
[[nodiscard]] int FindPluginsBesideProgram();

// Loads the "*.spi" files of a folder (a trailing '\' is added when missing) into the table,
// replacing what it held. The table gets one slot per entry found; the loaded plug-ins fill the
// first slots in listing order without gaps. 1 when at least one was loaded.
[[nodiscard]] int vupGRPLoadSusiePlagin(std::string_view folder);

// Loads a library into `entry`: 1 when GetPluginInfo(0) answers exactly "00IN" and the other
// four entry points exist; otherwise 0 and `entry` is left empty.
[[nodiscard]] int LoadPlugin(PluginEntry& entry, std::string_view libraryPath);

// Frees every loaded library and empties the table.
void UnloadPlugins();

// Loads at construction, unloads at destruction: what a program's main function holds.
class ScopedPlugins {
 public:
  ScopedPlugins() { LoadStartupPlugins(); }
  ~ScopedPlugins() { UnloadPlugins(); }
  ScopedPlugins(const ScopedPlugins&) = delete;
  ScopedPlugins& operator=(const ScopedPlugins&) = delete;
};

// Loaded plug-ins, and table slots (loaded or not).
std::size_t PluginCount();
std::size_t PluginSlotCount();
// The library path of a slot's plug-in; empty for an empty slot or a slot beyond the table.
std::string PluginPath(std::size_t slot);

// Each routine below offers the file to the plug-ins in table order, asking each one's IsSupported
// with the file open for reading and positioned at its start; the forms with a `file` use the
// file the caller opened, the others open it once for all the plug-ins.

// The job's path: each plug-in that accepts the file is asked for its GetPictureInfo size first
// and, when that is within `maxPixels`, for GetPicture on this thread. kLoaded with `image`
// filled. Otherwise kNotThisFormat when no plug-in accepted the file, else the failure of the
// first that did: kTooLarge for a picture over the limit (by its declared size or the delivered
// one), kCancelled when the progress function stopped it, kOutOfMemory when the plug-in says so,
// kDecoderFailure for any other failure and for a picture whose header does not describe a sound
// DIB (see zelresize/spi.h). The next plug-in is asked after every failure, a stop included.
// With `profile`, the ICC profile of the plug-in that delivered the picture is handed on there when
// it offers one (see ReadPluginProfile); otherwise it is left empty.
LoadResult DecodeWithPlugins(std::string_view path, platform::File& file, ProgressCallback progress,
                             std::intptr_t userData, DibImage& image,
                             std::uint64_t maxPixels = kDefaultMaxPixels,
                             std::optional<std::vector<std::uint8_t>>* profile = nullptr);
LoadResult DecodeWithPlugins(std::string_view path, ProgressCallback progress,
                             std::intptr_t userData, DibImage& image,
                             std::uint64_t maxPixels = kDefaultMaxPixels);

// The preview paths: as DecodeWithPlugins, but each accepting plug-in is asked for GetPreview and,
// when that fails, for GetPicture, each call made on a worker thread while this thread waits.
LoadResult DecodePreviewWithPlugins(std::string_view path, platform::File& file,
                                    ProgressCallback progress, std::intptr_t userData,
                                    DibImage& image, std::uint64_t maxPixels = kDefaultMaxPixels);
LoadResult DecodePreviewWithPlugins(std::string_view path, ProgressCallback progress,
                                    std::intptr_t userData, DibImage& image,
                                    std::uint64_t maxPixels = kDefaultMaxPixels);

// The picture's ICC profile through a plug-in's GetPictureProfile: nullopt when it has none or the
// plug-in cannot give it, and for one whose length is not that of a profile (shorter than its
// header and tag count, or longer than a JPEG file could carry on).
std::optional<std::vector<std::uint8_t>> ReadPluginProfile(ZelSpiGetPictureProfileFn getProfile,
                                                           const char* hostPath);

// The row entry points of the plug-in DecodeWithPlugins asks first, the first loaded one whose
// IsSupported accepts the file, when it offers them; `hostPath` receives the path to give it.
// nullopt when no plug-in accepts the file or the first that does offers no rows. A loaded
// library stays loaded (platform::Library), so the calls stay valid after the table changes.
std::optional<PluginRowCalls> RowCallsOfFirstTaker(std::string_view path, platform::File& file,
                                                   std::string& hostPath);

// 1 when a loaded plug-in's IsSupported accepts the open file, which is left at its start.
[[nodiscard]] int PluginAccepts(std::string_view path, platform::File& file);

// Asks the plug-ins that accept the file for its size: 1 with `record` filled (text block taken
// over from the plug-in), else 0.
[[nodiscard]] int PluginPictureInfo(std::string_view path, platform::File& file,
                                    PictureInfoRecord& record);
[[nodiscard]] int PluginPictureInfo(std::string_view path, PictureInfoRecord& record);

}  // namespace zel
