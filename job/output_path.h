// The names a job writes: its numbered output pictures and its new album.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "album/zel_document.h"
#include "job/job_settings.h"
#include "platform/entry_kind.h"
#include "platform/host.h"
#include "platform/program_path.h"

namespace zel {

// Output numbers have five digits.
inline constexpr std::uint32_t kLastOutputNumber = 99999;

// The path of the output picture with the given saved count: outputDirectory + baseFileName + the
// last five digits of (startNumber + savedCount) + ".jpg" or ".bmp". Never fails; a result that
// does not fit in a buffer of `bufferSize` bytes with its zero is cut to bufferSize - 1 bytes, on
// a character boundary.
std::string MakeOutputPath(const JobSettings& settings, std::uint32_t savedCount,
                           std::size_t bufferSize = platform::kMaxPath);

// The path of item `item`'s output picture, which `savedCount` pictures precede: its own name from
// settings.outputFileNames when the job has them, else the numbered MakeOutputPath. Every check of
// what a job may write goes through here, so that named and numbered outputs meet the same ones.
std::string OutputPathOf(const JobSettings& settings, std::uint32_t item, std::uint32_t savedCount,
                         std::size_t bufferSize = platform::kMaxPath);

// The items whose output names cannot be written as given: a group whose names are one file name
// to a case-blind file system, in item order; alone, an item without a name of its own (an empty
// name) or whose path would pass the path limit and be cut, losing its end and its extension.
struct NameClash {
  std::vector<std::uint32_t> items;
  std::string name;  // the file name (CP932), as the first item has it; empty for no name
  bool tooLong = false;
};
std::vector<NameClash> OutputNameClashes(const JobSettings& settings);

// True when a job of `count` pictures numbers them all without passing kLastOutputNumber: a number
// that wrapped would write over the job's own first pictures.
// Named outputs are always true.
[[nodiscard]] bool OutputNumbersFit(const JobSettings& settings, std::uint32_t count);

// The output names of a job on `album` that are files of the album's pictures (one file, however
// spelled), in output order: writing them would replace pictures the job has still to read.
std::vector<std::string> OutputsThatAreItems(const JobSettings& settings, const ZelDocument& album);

// True when the new album's file `albumPath` is the file of one of the album's pictures (however
// spelled or linked): saving the album would replace a picture.
[[nodiscard]] bool AlbumPathIsItem(std::string_view albumPath, const ZelDocument& album);

// An output name held by something a job neither replaces with its file nor may write into.
struct HeldOutput {
  std::string path;  // CP932
  platform::EntryKind kind = platform::EntryKind::kFolder;
};

// The output names of a job of `count` pictures, then its album's `albumPath`, that a folder, a
// pipe, a socket or a device holds: a folder would fail every picture after it, which takes the
// same number again, and the others would take what is written out of the output folder. A link
// is no obstacle, since the file replaces it.
std::vector<HeldOutput> OutputsHeldByOthers(const JobSettings& settings, std::uint32_t count,
                                            std::string_view albumPath);

// The default file name of the album a job makes from the album `albumFileName`: "RS_" + that
// name, ending in ".zel" also when the source is a GFI index or has another extension, so that the
// open dialog lists it.
std::string DefaultOutputAlbumName(std::string_view albumFileName);

// What opening an album sets in a job's settings, in both programs: the output folder beside the
// album, found at `albumLongPath`; the default album name, cut to the path limit; and "Resize:"
// followed by the album's title.
struct AlbumOutputDefaults {
  std::string directory;
  std::string albumFileName;
  std::string albumTitle;
};
AlbumOutputDefaults OutputDefaultsFor(const ZelDocument& album, std::string_view albumLongPath);

}  // namespace zel
