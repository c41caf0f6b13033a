#include "imagein/loader_dispatch.h"

#include <optional>

#include "imagein/bmp_reader.h"
#include "imagein/jpeg_reader.h"
#include "imagein/loader_error.h"
#include "imagein/plugin_host.h"
#include "platform/host.h"

namespace zel {
namespace {

enum class FileProbe { kPresent, kCannotOpen, kNoSize };

// Whether the file can be opened for reading and its size asked; the size itself is not used.
FileProbe ProbeFile(std::string_view path) {
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (!file.IsOpen()) return FileProbe::kCannotOpen;
  return file.Size() ? FileProbe::kPresent : FileProbe::kNoSize;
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
  if (ProbeFile(path) != FileProbe::kPresent) {
    SetLoaderError(kLoaderNoSize);
    return 0;
  }
  const auto extension = ExtensionOf(path);
  if (!extension) {
    SetLoaderError(kLoaderNoExtension);
    return 0;
  }
  // The job reads only "jpg" as JPEG: "jpeg" files are left to the plug-ins.
  if (IsExtension(*extension, "jpg") && ReadJpegFile(path, progress, userData, 1, 0, image)) {
    return 1;
  }
  if (IsExtension(*extension, "pmp") && ReadPmpFile(path, progress, userData, image)) return 1;
  if (GetLoaderError() == kLoaderCancelled) return 0;
  if (DecodeWithPlugins(path, progress, userData, image)) return 1;
  if (IsExtension(*extension, "bmp") && ReadBmpFile(path, image)) return 1;
  return 0;
}

int LoadDibPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                   DibImage& image, int sizeLimit, PreviewFallback fallback) {
  ClearLoaderError();
  image = DibImage{};
  switch (ProbeFile(path)) {
    case FileProbe::kCannotOpen:
      SetLoaderError(kLoaderCannotOpen);
      return 0;
    case FileProbe::kNoSize:
      SetLoaderError(kLoaderNoSize);
      return 0;
    case FileProbe::kPresent:
      break;
  }
  const auto extension = ExtensionOf(path);
  if (!extension) {
    SetLoaderError(kLoaderNoExtension);
    return 0;
  }
  if ((IsExtension(*extension, "jpg") || IsExtension(*extension, "jpeg")) &&
      ReadJpegPreview(path, progress, userData, 0, sizeLimit, image)) {
    return 1;
  }
  if (IsExtension(*extension, "pmp") &&
      ReadPmpPreview(path, progress, userData, sizeLimit, image)) {
    return 1;
  }
  const int error = GetLoaderError();
  if (error == kLoaderCancelled || (error != kLoaderNone && fallback == PreviewFallback::kNever)) {
    return 0;
  }
  if (DecodePreviewWithPlugins(path, progress, userData, image)) return 1;
  if (IsExtension(*extension, "bmp") && ReadBmpFile(path, image)) return 1;
  return 0;
}

int ReadPictureInfo(std::string_view path, PictureInfoRecord& record) {
  if (ProbeFile(path) != FileProbe::kPresent) return 0;
  FreePictureInfoText(record);
  const auto extension = ExtensionOf(path);
  if (!extension) return 0;
  if ((IsExtension(*extension, "jpg") || IsExtension(*extension, "jpeg")) &&
      ReadJpegInfo(path, record)) {
    return 1;
  }
  if (IsExtension(*extension, "pmp") && ReadPmpInfo(path, record)) return 1;
  if (PluginPictureInfo(path, record)) return 1;
  if (IsExtension(*extension, "bmp")) return ReadBmpInfo(path, record);
  return 0;
}

}  // namespace zel
