#include "imagein/loader_dispatch.h"

#include <optional>

#include "imagein/bmp_reader.h"
#include "imagein/jpeg_reader.h"
#include "imagein/loader_error.h"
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

int LoadDibFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                DibImage& image) {
  ClearLoaderError();
  image = DibImage{};
  PictureFile picture = OpenPicture(path);
  if (!picture.hasSize) {
    SetLoaderError(kLoaderNoSize);
    return 0;
  }
  const auto extension = ExtensionOf(path);
  if (!extension) {
    SetLoaderError(kLoaderNoExtension);
    return 0;
  }
  FileByteSource source(picture.file);
  // The job reads only "jpg" as JPEG: "jpeg" files are left to the plug-ins.
  if (IsExtension(*extension, "jpg") && ReadJpegFile(source, progress, userData, 1, 0, image)) {
    return 1;
  }
  if (IsExtension(*extension, "pmp") && ReadPmpFile(source, progress, userData, image)) return 1;
  if (GetLoaderError() == kLoaderCancelled) return 0;
  if (DecodeWithPlugins(path, picture.file, progress, userData, image)) return 1;
  if (IsExtension(*extension, "bmp") && ReadBmpFile(source, image)) return 1;
  return 0;
}

int LoadDibPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                   DibImage& image, int sizeLimit, PreviewFallback fallback) {
  ClearLoaderError();
  image = DibImage{};
  PictureFile picture = OpenPicture(path);
  if (!picture.hasSize) {
    SetLoaderError(picture.file.IsOpen() ? kLoaderNoSize : kLoaderCannotOpen);
    return 0;
  }
  const auto extension = ExtensionOf(path);
  if (!extension) {
    SetLoaderError(kLoaderNoExtension);
    return 0;
  }
  FileByteSource source(picture.file);
  if ((IsExtension(*extension, "jpg") || IsExtension(*extension, "jpeg")) &&
      ReadJpegPreview(source, progress, userData, 0, sizeLimit, image)) {
    return 1;
  }
  if (IsExtension(*extension, "pmp") &&
      ReadPmpPreview(source, progress, userData, sizeLimit, image)) {
    return 1;
  }
  const int error = GetLoaderError();
  if (error == kLoaderCancelled || (error != kLoaderNone && fallback == PreviewFallback::kNever)) {
    return 0;
  }
  if (DecodePreviewWithPlugins(path, picture.file, progress, userData, image)) return 1;
  if (IsExtension(*extension, "bmp") && ReadBmpFile(source, image)) return 1;
  return 0;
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
