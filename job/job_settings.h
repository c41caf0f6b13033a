// The settings of the next job and the state of the application, one instance of each, owned by
// the application and passed by reference to whoever needs them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagein/load_result.h"
#include "imageout/picture_writer.h"

namespace zel {

// What of a JPEG source's metadata its JPEG output keeps.
enum KeptMetadata : unsigned {
  kKeepExif = 1,     // the EXIF block, without its thumbnail
  kKeepGps = 2,      // the GPS position inside the EXIF block
  kKeepComment = 4,  // the comments
  kKeepXmp = 8,      // the XMP packet
};

// What becomes of a picture's colours and its colour profile.
enum class ColourHandling {
  kAsRead,  // the pixels as decoded, no profile read or written: the desktop program's output
  kKeep,    // an RGB profile goes with a JPEG output; the pixels of other pictures become sRGB
  kSrgb,    // every picture with a profile becomes sRGB, and no profile is written
};

// What the user chose for the next job. Text is CP932; the path-like fields hold at most 259 bytes
// (platform::kMaxPath - 1), which whoever fills them keeps to.
struct JobSettings {
  std::uint32_t targetWidth = 50;   // X: percent of the picture's width, or dots (sizeUnit)
  std::uint32_t targetHeight = 50;  // Y, likewise for the height
  int sizeUnit = 0;                 // 0 percent, 1 dots
  int keepAspect = 1;               // 1 keeps the picture's aspect ratio
  int resizeMethod = 2;  // ResampleMethod: 0 nearest, 1 bilinear, 2 cubic, 3 Lanczos-3 (CLI only)
  OutputFormat outputFormat = OutputFormat::kJpeg;
  int jpegQuality = 80;       // percent; also the quality of lossy WebP outputs
  int jpegSmoothing = 80;     // percent
  int pngCompression = 6;     // PNG outputs: zlib's level, 0 to 9 (command line only)
  bool webpLossless = false;  // WebP outputs keep every pixel (command line only)
  // Folder of the output files and the new Zel file; ends with '\' once the dialog's values
  // have been collected.
  std::string outputDirectory;
  std::string baseFileName = "OutGrp";  // first part of every output file name
  std::uint32_t startNumber = 0;        // number of the first output file
  // The output file name of every item, without folder and extension, when they are not numbered
  // (the command line's --name); empty for numbered names.
  std::vector<std::string> outputFileNames;
  std::string outputAlbumFileName = "Resize.zel";  // file name (no folder) of the new Zel file
  std::string outputAlbumTitle;                    // title of the new Zel file, any length
  // A picture with more pixels is refused from its header, before memory is taken for it.
  std::uint64_t maxPixels = kDefaultMaxPixels;
  // Options of the command line; the desktop program leaves them off (job/output_metadata.h).
  bool autoOrient = false;  // turn a JPEG by its EXIF orientation before its TransformCode
  // What a JPEG output keeps of the source's metadata: KeptMetadata flags.
  unsigned keptMetadata = 0;
  ColourHandling colour = ColourHandling::kAsRead;
  bool captionComment = false;  // write the item's caption as the JPEG output's comment
  bool noEnlarge = false;       // a side larger than the picture's own is cut to it
  // Pictures made at once (the command line's --jobs); the desktop program makes one at a time.
  std::uint32_t jobs = 1;
  // Bytes the pictures made at once may hold together (--max-memory); 0: the default, half of the
  // machine's memory (job/memory_budget.h).
  std::uint64_t memoryBudget = 0;
};

// How the output format the settings name compresses.
inline PictureWriteOptions WriteOptionsOf(const JobSettings& settings) {
  return {settings.jpegQuality, settings.jpegSmoothing, settings.pngCompression,
          settings.webpLossless};
}

inline constexpr int kSizeUnitPercent = 0;
inline constexpr int kSizeUnitDots = 1;

// The state of the application that outlives one job. The windows, cursors and the current album
// belong to the front end that shows them and are kept there.
struct AppState {
  // Full path of the opened Zel file, each component spelled as the file system stores it.
  std::string albumPath;
  // Where the file-name part of albumPath begins; 0 reads as an empty name.
  std::size_t albumFileName = 0;
  // The album item whose thumbnail is drawn.
  std::uint32_t selectedItem = 0;
  // Stop request of the running job: set by the progress display (the stop button, Ctrl-C), read
  // by the job at every step and every progress report of its routines.
  std::atomic<bool> cancelRequested{false};
  // The program is asked to quit (the session ends, SIGTERM); a running job stops first.
  std::atomic<bool> quitRequested{false};
};

// Gives both records their start values.
void InitJobSettings(JobSettings& settings, AppState& state);

}  // namespace zel
