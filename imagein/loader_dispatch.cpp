/*
 * Opens a picture file once, lets ChooseReaders pick readers from its extension and a byte source
 * over the open file, and asks them in order: the built-in reader chosen before the plug-ins, the
 * plug-ins, then the one chosen after them. The full-size and preview loaders share that order
 * through LoadAsChosen and differ only in the readers they call and the fallback they pass.
 * ReadPictureInfo keeps the order but stops at the first reader that fills the record. The loaders
 * empty `image` first, so no earlier picture survives a failed load.
 */
#include "imagein/loader_dispatch.h"

#include <optional>

#include "imagein/bmp_reader.h"
#include "imagein/jpeg_reader.h"
#include "imagein/plugin_host.h"
#include "imagein/reader_choice.h"
#include "platform/byte_stream.h"
#include "platform/host.h"

namespace zel {
namespace {

// The file a loader reads, opened once for every reader it asks.
struct PictureFile {
  platform::File file;
  bool hasSize = false;  // its size could be asked; the size itself is not used
};

PictureFile OpenPicture(std::string_view path) {
  PictureFile picture{platform::File::Open(path, platform::OpenMode::Read)};
  picture.hasSize = picture.file.IsOpen() && picture.file.Size().has_value();
  return picture;
}

// The text after the last '.' of the whole path (folder names included), or nullopt.
std::optional<std::string_view> ExtensionOf(std::string_view path) {
  // Because rfind searches the whole path, "shots.d/photo" gives "d/photo", and a name ending in
  // '.' gives an empty extension rather than nullopt.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return path.substr(dot + 1);
}

// Asks the readers of `choice` in their order: `builtIn(kind)` reads with the built-in reader
// of a kind, `plugins()` with the plug-ins. A cancel ends the load; so does any failure of the
// reader the file was chosen for when `fallback` is kNever.
template <typename BuiltIn, typename Plugins>
LoadResult LoadAsChosen(const ReaderChoice& choice, PreviewFallback fallback, BuiltIn builtIn,
                        Plugins plugins) {
  // This stays kNotThisFormat when no built-in reader was chosen first, so AfterNextReader lets
  // the plug-ins' answer replace it whole.
  LoadResult result = LoadResult::kNotThisFormat;
  if (choice.beforePlugins != PictureKind::kUnknown) {
    result = builtIn(choice.beforePlugins);
    if (IsLoaded(result) || result == LoadResult::kCancelled ||
        fallback == PreviewFallback::kNever) {
      return result;
    }
  }
  // Example: a damaged JPEG gives kDecoderFailure and the plug-ins then give kNotThisFormat, so
  // AfterNextReader keeps kDecoderFailure; had a plug-in loaded the file, its result would win.
  result = AfterNextReader(result, plugins());
  if (IsLoaded(result) || choice.afterPlugins == PictureKind::kUnknown) return result;
  return AfterNextReader(result, builtIn(choice.afterPlugins));
}

}  // namespace

LoadResult LoadDibFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                       DibImage& image, std::uint64_t maxPixels, jpeg::SourceMetadata* metadata) {
  image = DibImage{};
  PictureFile picture = OpenPicture(path);
  // A file that cannot be opened has no size either, so a missing file lands here too.
  if (!picture.hasSize) return LoadResult::kNoSize;
  const auto extension = ExtensionOf(path);
  if (!extension) return LoadResult::kNoExtension;
  FileByteSource source(picture.file);
  return LoadAsChosen(
      ChooseReaders(*extension, source), PreviewFallback::kUnlessCancelled,
      [&](PictureKind kind) {
        switch (kind) {
          case PictureKind::kJpeg:
            return ReadJpegFile(source, progress, userData, 1, 0, image, maxPixels, metadata);
          case PictureKind::kPmp:
            return ReadPmpFile(source, progress, userData, image, maxPixels);
          case PictureKind::kBmp:
            return ReadBmpFile(source, image, maxPixels);
          default:
            return LoadResult::kNotThisFormat;
        }
      },
      [&] {
        return DecodeWithPlugins(path, picture.file, progress, userData, image, maxPixels,
                                 metadata != nullptr ? &metadata->iccProfile : nullptr);
      });
}

LoadResult LoadDibPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                          DibImage& image, int sizeLimit, PreviewFallback fallback) {
  image = DibImage{};
  PictureFile picture = OpenPicture(path);
  if (!picture.hasSize) {
    // Unlike LoadDibFile, this tells a file that cannot be opened apart from an open one whose
    // size cannot be had.
    return picture.file.IsOpen() ? LoadResult::kNoSize : LoadResult::kCannotOpen;
  }
  const auto extension = ExtensionOf(path);
  if (!extension) return LoadResult::kNoExtension;
  FileByteSource source(picture.file);
  return LoadAsChosen(
      ChooseReaders(*extension, source), fallback,
      [&](PictureKind kind) {
        switch (kind) {
          case PictureKind::kJpeg:
            // No pixel limit is passed, so ReadJpegPreview and ReadPmpPreview run with
            // kDefaultMaxPixels.
            return ReadJpegPreview(source, progress, userData, 0, sizeLimit, image);
          case PictureKind::kPmp:
            return ReadPmpPreview(source, progress, userData, sizeLimit, image);
          case PictureKind::kBmp:
            return ReadBmpFile(source, image);
          default:
            return LoadResult::kNotThisFormat;
        }
      },
      [&] { return DecodePreviewWithPlugins(path, picture.file, progress, userData, image); });
}

int IsPictureFile(std::string_view path) {
  PictureFile picture = OpenPicture(path);
  const auto extension = ExtensionOf(path);
  if (!picture.hasSize || !extension) return 0;
  FileByteSource source(picture.file);
  const ReaderChoice choice = ChooseReaders(*extension, source);
  // A built-in kind chosen from the name or first bytes answers 1 without reading the picture.
  if (choice.beforePlugins != PictureKind::kUnknown ||
      choice.afterPlugins != PictureKind::kUnknown) {
    return 1;
  }
  return PluginAccepts(path, picture.file);
}

int ReadPictureInfo(std::string_view path, PictureInfoRecord& record) {
  PictureFile picture = OpenPicture(path);
  if (!picture.hasSize) return 0;
  // The text block is released only once the file could be measured; the early 0 above leaves the
  // record untouched.
  FreePictureInfoText(record);
  const auto extension = ExtensionOf(path);
  if (!extension) return 0;
  FileByteSource source(picture.file);
  const ReaderChoice choice = ChooseReaders(*extension, source);
  const auto builtIn = [&](PictureKind kind) {
    switch (kind) {
      case PictureKind::kJpeg:
        return ReadJpegInfo(source, record);
      case PictureKind::kPmp:
        return ReadPmpInfo(source, record);
      case PictureKind::kBmp:
        return ReadBmpInfo(source, record);
      default:
        return 0;
    }
  };
  // kUnknown falls to the default case and gives 0, so a file with no built-in reader chosen goes
  // straight to the plug-ins, whose offer ends at the first empty slot.
  if (builtIn(choice.beforePlugins)) return 1;
  if (PluginPictureInfo(path, picture.file, record)) return 1;
  return builtIn(choice.afterPlugins);
}

}  // namespace zel
