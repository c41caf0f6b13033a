/*
 * Encodes a checked 1-, 4-, 8- or 24-bit picture with libwebp into a replacement file. The rows
 * are imported into a WebPPicture, whose writer and progress hooks reach the file, the caller's
 * progress function and a stop flag through the shared Target. A failed encode is then sorted into
 * stopped, out of memory or write failed, and only a successful one is committed under its name.
 */
#include "imageout/webp_writer.h"

#include <webp/encode.h>

#include <algorithm>
#include <new>
#include <vector>

#include "imageout/rgb_rows.h"
#include "platform/host.h"

namespace zel {
namespace {

struct Target {
  platform::File* file;
  ProgressCallback progress;
  std::intptr_t userData;
  // Set by OnProgress once the caller asks to stop; it stays set, so every later progress call
  // also aborts.
  bool stopped;
};

int WriteBytes(const std::uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* target = static_cast<Target*>(picture->custom_ptr);
  // A zero tells libwebp the write failed, which ends the encode with an error.
  return target->file->Write(data, size) ? 1 : 0;
}

int OnProgress(int percent, const WebPPicture* picture) {
  auto* target = static_cast<Target*>(picture->custom_ptr);
  // libwebp reports a percentage, so the total is given as 100.
  if (target->progress(percent, 100, target->userData) != 0) target->stopped = true;
  return target->stopped ? 0 : 1;
}

struct PictureFree {
  WebPPicture* picture;
  ~PictureFree() { WebPPictureFree(picture); }
};

// Hands the rows to libwebp, which converts them to its own form. 24-bit rows go as they lie,
// from the top line on whichever way they are stored; others are made RGB first.
bool Import(const DibImage& picture, const DibLayout& layout, WebPPicture& source) {
  if (picture.Info().biBitCount == 24) {
    const auto rowBytes = static_cast<int>(layout.rowBytes);
    // For rows stored upward the top line is the last in memory, and a negative stride walks back
    // from it through the rows.
    return WebPPictureImportBGR(&source, picture.LineFromTop(0),
                                picture.IsTopDown() ? rowBytes : -rowBytes) != 0;
  }
  std::vector<std::uint8_t> rgb;
  try {
    // This converted copy is only needed until WebPPictureImportRGB has taken it into the
    // picture's own buffers.
    rgb.resize(std::size_t{layout.width} * 3 * layout.rows);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::size_t stride = std::size_t{layout.width} * 3;
  for (std::uint32_t y = 0; y < layout.rows; ++y) RgbRowFromTop(picture, y, &rgb[y * stride]);
  return WebPPictureImportRGB(&source, rgb.data(), static_cast<int>(stride)) != 0;
}

}  // namespace

WriteOutcome WriteWebpFile(std::string_view path, const WebpWriteOptions& options,
                           ProgressCallback progress, std::intptr_t userData,
                           const DibImage& picture) {
  const std::optional<DibLayout> layout = RgbWritableLayout(picture);
  if (!layout || layout->width > kWebpMaxSide || layout->rows > kWebpMaxSide) {
    return WriteResult::kUnsupportedPicture;
  }
  WebPConfig config;
  WebPPicture source;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&source)) return WriteResult::kOutOfMemory;
  config.quality = static_cast<float>(std::clamp(options.quality, 0, 100));
  config.lossless = options.lossless ? 1 : 0;
  // Lossless encoding works on ARGB, so the picture is held that way exactly when lossless is
  // asked for.
  source.use_argb = config.lossless;
  source.width = static_cast<int>(layout->width);
  source.height = static_cast<int>(layout->rows);
  // Frees whatever the import allocated, on every return from here on.
  PictureFree release{&source};

  if (!Import(picture, *layout, source)) return WriteResult::kOutOfMemory;

  platform::ReplacementFile out = platform::ReplacementFile::Begin(path);
  if (!out.IsOpen()) return {WriteResult::kCannotCreate, out.LastError()};
  Target target{&out.file(), progress != nullptr ? progress : NoProgress, userData, false};
  source.writer = WriteBytes;
  source.custom_ptr = &target;
  source.progress_hook = OnProgress;
  if (!WebPEncode(&config, &source)) {
    if (target.stopped) return WriteResult::kStopped;
    if (source.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
        source.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) {
      return WriteResult::kOutOfMemory;
    }
    return {WriteResult::kWriteFailed, out.LastError()};
  }
  if (!out.Commit()) return {WriteResult::kWriteFailed, out.LastError()};
  return WriteResult::kWritten;
}

}  // namespace zel
