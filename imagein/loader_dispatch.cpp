#include "imagein/loader_dispatch.h"

#include <optional>

#include "imagein/bmp_reader.h"
#include "imagein/jpeg_reader.h"
#include "imagein/plugin_host.h"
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
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return path.substr(dot + 1);
}

bool IsExtension(std::string_view extension, std::string_view wanted) {
  return platform::EqualIgnoringAsciiCase(extension, wanted);
}

}  // namespace

LoadResult LoadDibFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                       DibImage& image, std::uint64_t maxPixels) {
  image = DibImage{};
  PictureFile picture = OpenPicture(path);
  if (!picture.hasSize) return LoadResult::kNoSize;
  const auto extension = ExtensionOf(path);
  if (!extension) return LoadResult::kNoExtension;
  FileByteSource source(picture.file);
  LoadResult result = LoadResult::kNotThisFormat;
  // The job reads only "jpg" as JPEG: "jpeg" files are left to the plug-ins.
  if (IsExtension(*extension, "jpg")) {
    result = ReadJpegFile(source, progress, userData, 1, 0, image, maxPixels);
  } else if (IsExtension(*extension, "pmp")) {
    result = ReadPmpFile(source, progress, userData, image, maxPixels);
  }
  if (IsLoaded(result) || result == LoadResult::kCancelled) return result;
  result = AfterNextReader(
      result, DecodeWithPlugins(path, picture.file, progress, userData, image, maxPixels));
  if (IsLoaded(result)) return result;
  if (IsExtension(*extension, "bmp")) {
    result = AfterNextReader(result, ReadBmpFile(source, image, maxPixels));
  }
  return result;
}

LoadResult LoadDibPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                          DibImage& image, int sizeLimit, PreviewFallback fallback) {
  image = DibImage{};
  PictureFile picture = OpenPicture(path);
  if (!picture.hasSize) {
    return picture.file.IsOpen() ? LoadResult::kNoSize : LoadResult::kCannotOpen;
  }
  const auto extension = ExtensionOf(path);
  if (!extension) return LoadResult::kNoExtension;
  FileByteSource source(picture.file);
  const bool jpeg = IsExtension(*extension, "jpg") || IsExtension(*extension, "jpeg");
  const bool pmp = IsExtension(*extension, "pmp");
  LoadResult result = LoadResult::kNotThisFormat;
  if (jpeg) result = ReadJpegPreview(source, progress, userData, 0, sizeLimit, image);
  if (pmp) result = ReadPmpPreview(source, progress, userData, sizeLimit, image);
  if (IsLoaded(result) || result == LoadResult::kCancelled) return result;
  if ((jpeg || pmp) && fallback == PreviewFallback::kNever) return result;
  result = AfterNextReader(result,
                           DecodePreviewWithPlugins(path, picture.file, progress, userData, image));
  if (IsLoaded(result)) return result;
  if (IsExtension(*extension, "bmp")) result = AfterNextReader(result, ReadBmpFile(source, image));
  return result;
}

int ReadPictureInfo(std::string_view path, PictureInfoRecord& record) {
  PictureFile picture = OpenPicture(path);
  if (!picture.hasSize) return 0;
  FreePictureInfoText(record);
  const auto extension = ExtensionOf(path);
  if (!extension) return 0;
  FileByteSource source(picture.file);
  if ((IsExtension(*extension, "jpg") || IsExtension(*extension, "jpeg")) &&
      ReadJpegInfo(source, record)) {
    return 1;
  }
  if (IsExtension(*extension, "pmp") && ReadPmpInfo(source, record)) return 1;
  if (PluginPictureInfo(path, picture.file, record)) return 1;
  if (IsExtension(*extension, "bmp")) return ReadBmpInfo(source, record);
  return 0;
}

}  // namespace zel
