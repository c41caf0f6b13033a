#include "imagein/jpeg_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "imagein/jpeg_codec.h"
#include "imagein/loader_error.h"
#include "platform/host.h"

namespace zel {
namespace {

// A stream of several scans (progressive, or one component per scan) keeps all its coefficients
// while it is decoded: two bytes per sample of the full-size picture, whatever the output scale.
// A picture whose pixel block just fits kMaxDibBytes needs about twice that; streams that would
// need more (a huge picture asked for as a small preview, or a hostile header) are refused
// instead of exhausting the machine.
constexpr std::uint64_t kMaxCoefficientBytes = 3 * kMaxDibBytes;

// Encoders write a few dozen scans at most. Every scan of a progressive stream costs a pass over
// the whole picture, so a small hostile file of many thousand scans would take hours.
constexpr int kMaxScans = 500;

constexpr std::size_t kPmpHeadBytes = 21;
constexpr std::uint8_t kPmpSignature = 16;

struct ScanLimit {
  jpeg_progress_mgr pub;  // first, the codec holds a pointer to it
};

void StopRunawayScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
  if (scan > kMaxScans) {
    cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;  // "Invalid scan script at entry <scan>"
    cinfo->err->msg_parm.i[0] = scan;
    (*cinfo->err->error_exit)(cinfo);
  }
}

struct StreamGeometry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;
  bool accepted = false;
};

void PrepareDecompress(jpeg_decompress_struct& cinfo, ScanLimit& scanLimit) {
  scanLimit.pub = jpeg_progress_mgr{};
  scanLimit.pub.progress_monitor = StopRunawayScans;
  cinfo.progress = &scanLimit.pub;
}

// Only trivially destructible objects live here: a codec error jumps back into this frame.
bool ReadStreamHeader(std::FILE* file, int denominator, StreamGeometry& geometry) {
  jpeg::ErrorManager errors;
  jpeg_decompress_struct cinfo{};
  ScanLimit scanLimit{};
  cinfo.err = jpeg::InstallErrorManager(errors);
  if (setjmp(errors.recovery)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  PrepareDecompress(cinfo, scanLimit);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(denominator);
  jpeg_calc_output_dimensions(&cinfo);
  geometry.width = cinfo.output_width;
  geometry.height = cinfo.output_height;
  geometry.components = cinfo.output_components;
  geometry.accepted = cinfo.out_color_space == JCS_GRAYSCALE || cinfo.out_color_space == JCS_RGB;
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Valid after jpeg_read_header.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& cinfo) {
  std::uint64_t bytes = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    bytes += std::uint64_t{c.width_in_blocks} * c.height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

std::uint64_t StrideOf(std::uint64_t width, int components) {
  return (width * static_cast<std::uint64_t>(components) + 3) / 4 * 4;
}

// Only trivially destructible objects live here: a codec error jumps back into this frame.
int DecodeStream(std::FILE* file, int denominator, std::uint8_t* pixels, std::size_t pixelBytes,
                 ProgressCallback progress, std::intptr_t userData) {
  jpeg::ErrorManager errors;
  jpeg_decompress_struct cinfo{};
  ScanLimit scanLimit{};
  cinfo.err = jpeg::InstallErrorManager(errors);
  if (setjmp(errors.recovery)) {
    jpeg_destroy_decompress(&cinfo);
    return kJpegCodecError;
  }
  jpeg_create_decompress(&cinfo);
  PrepareDecompress(cinfo, scanLimit);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(denominator);
  if (cinfo.out_color_space == JCS_RGB) {
    cinfo.out_color_space = JCS_EXT_BGR;  // the pixel block's order, straight from the codec
  } else if (cinfo.out_color_space != JCS_GRAYSCALE) {
    jpeg_destroy_decompress(&cinfo);
    return kJpegCodecError;
  }
  if (jpeg_has_multiple_scans(&cinfo) && CoefficientBytes(cinfo) > kMaxCoefficientBytes) {
    std::fputs("Picture too large to decode scan by scan\n", stderr);
    jpeg_destroy_decompress(&cinfo);
    return kJpegCodecError;
  }
  jpeg_start_decompress(&cinfo);

  const std::uint32_t height = cinfo.output_height;
  const std::uint64_t stride = StrideOf(cinfo.output_width, cinfo.output_components);
  if (stride * height != pixelBytes) {
    jpeg_destroy_decompress(&cinfo);
    return kJpegCodecError;
  }
  const std::uint32_t step = height / 20;
  bool stopped = false;
  while (cinfo.output_scanline < height) {
    const std::uint32_t k = cinfo.output_scanline;
    JSAMPROW row = pixels + k * stride;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      return kJpegCodecError;
    }
    if (step > 0 && k % step == 0 &&
        progress(static_cast<int>(k), static_cast<int>(height), userData) != 0) {
      stopped = true;
      break;
    }
  }
  if (stopped) {
    jpeg_destroy_decompress(&cinfo);
    return kJpegStopped;
  }
  progress(static_cast<int>(height), static_cast<int>(height), userData);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return kJpegDecoded;
}

bool SeekToStream(std::FILE* file, std::uint32_t offset) {
  if constexpr (sizeof(long) <= sizeof(std::uint32_t)) {
    if (offset > static_cast<std::uint32_t>(LONG_MAX)) return false;
  }
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

int Fail(int code) {
  SetLoaderError(code);
  return 0;
}

bool CanOpen(std::string_view path) { return platform::OpenStdio(path, "rb") != nullptr; }

// Allocates the image for the size the header read gave and decodes into it.
int DecodeIntoImage(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                    int denominator, std::uint32_t offset, const PictureInfoRecord& info,
                    DibImage& image) {
  const int components = info.bitDepth / 8;
  const std::uint64_t bytes = StrideOf(static_cast<std::uint32_t>(info.width), components) *
                              static_cast<std::uint32_t>(info.height);
  if (info.width < 1 || info.height < 1 || bytes > kMaxDibBytes) {
    return Fail(kLoaderNotThisFormat);
  }
  const std::uint16_t depth = static_cast<std::uint16_t>(info.bitDepth);
  DibImage result = MakeDib(info.width, -info.height, depth, depth == 8 ? 256 : 0);
  if (result.empty()) return Fail(kLoaderOutOfMemory);

  const int r = DecodeJpegRows(path, denominator, {result.pixels.data(), result.pixels.size()},
                               offset, progress, userData);
  if (r != kJpegDecoded) return Fail(r == kJpegStopped ? kLoaderCancelled : kLoaderDecoderFailure);

  if (depth == 8) {
    RgbQuad* table = result.colorTable();
    for (int i = 0; i < 256; ++i) {
      const auto level = static_cast<std::uint8_t>(i);
      table[i] = RgbQuad{level, level, level, 0};
    }
  }
  image = std::move(result);
  return 1;
}

// Reads the PMP head: 0 with the stream offset, else the LoaderError code.
int ReadPmpHead(std::string_view path, std::uint32_t& offset) {
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (!file.IsOpen()) return kLoaderCannotOpen;
  std::array<std::uint8_t, kPmpHeadBytes> head{};
  if (file.Read(head.data(), head.size()) != static_cast<std::int64_t>(head.size()) ||
      head[0] != kPmpSignature) {
    return kLoaderNotThisFormat;
  }
  offset = std::uint32_t{head[8]} << 24 | std::uint32_t{head[9]} << 16 |
           std::uint32_t{head[10]} << 8 | std::uint32_t{head[11]};
  return kLoaderNone;
}

}  // namespace

int ReadJpegHeader(std::string_view path, int scaleDenominator, PictureInfoRecord& record,
                   std::uint32_t streamOffset) {
  if (scaleDenominator < 1) return 0;
  platform::StdioFile file = platform::OpenStdio(path, "rb");
  if (!file) {
    std::fprintf(stderr, "can't open %.*s\n", static_cast<int>(path.size()), path.data());
    return 0;
  }
  if (!SeekToStream(file.get(), streamOffset)) return 0;
  StreamGeometry geometry;
  if (!ReadStreamHeader(file.get(), scaleDenominator, geometry)) return 0;
  record.left = 0;
  record.top = 0;
  record.width = static_cast<std::int32_t>(geometry.width);
  record.height = static_cast<std::int32_t>(geometry.height);
  record.xDensity = 0;
  record.yDensity = 0;
  record.bitDepth = static_cast<std::int16_t>(8 * geometry.components);
  return geometry.accepted ? 1 : 0;
}

int DecodeJpegRows(std::string_view path, int scaleDenominator, std::span<std::uint8_t> pixels,
                   std::uint32_t streamOffset, ProgressCallback progress, std::intptr_t userData) {
  if (scaleDenominator < 1) return kJpegCodecError;
  platform::StdioFile file = platform::OpenStdio(path, "rb");
  if (!file || !SeekToStream(file.get(), streamOffset)) return kJpegCannotOpen;
  return DecodeStream(file.get(), scaleDenominator, pixels.data(), pixels.size(),
                      progress ? progress : NoProgress, userData);
}

int ReadJpegFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                 int scaleDenominator, std::uint32_t streamOffset, DibImage& image) {
  image = DibImage{};
  if (!CanOpen(path)) return Fail(kLoaderCannotOpen);
  PictureInfoRecord info;
  if (!ReadJpegHeader(path, scaleDenominator, info, streamOffset)) {
    return Fail(kLoaderNotThisFormat);
  }
  return DecodeIntoImage(path, progress, userData, scaleDenominator, streamOffset, info, image);
}

int JpegPreviewDenominator(std::int32_t width, std::int32_t height, int sizeLimit) {
  const std::int64_t largest = std::max<std::int64_t>({width, height, 1});
  const std::int64_t q = (largest - 1) / std::max(sizeLimit, 1);
  if (q >= 4) return 8;
  if (q >= 2) return 4;
  if (q == 1) return 2;
  return 1;
}

int ReadJpegPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                    std::uint32_t streamOffset, int sizeLimit, DibImage& image) {
  image = DibImage{};
  if (!CanOpen(path)) return Fail(kLoaderCannotOpen);
  PictureInfoRecord full;
  if (!ReadJpegHeader(path, 1, full, streamOffset)) return Fail(kLoaderNotThisFormat);
  const int denominator = JpegPreviewDenominator(full.width, full.height, sizeLimit);
  PictureInfoRecord scaled;
  if (!ReadJpegHeader(path, denominator, scaled, streamOffset)) {
    return Fail(kLoaderNotThisFormat);
  }
  return DecodeIntoImage(path, progress, userData, denominator, streamOffset, scaled, image);
}

int ReadPmpFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                DibImage& image) {
  image = DibImage{};
  std::uint32_t offset = 0;
  if (const int code = ReadPmpHead(path, offset); code != kLoaderNone) return Fail(code);
  return ReadJpegFile(path, progress, userData, 1, offset, image);
}

int ReadPmpPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                   int sizeLimit, DibImage& image) {
  image = DibImage{};
  std::uint32_t offset = 0;
  if (const int code = ReadPmpHead(path, offset); code != kLoaderNone) return Fail(code);
  return ReadJpegPreview(path, progress, userData, offset, sizeLimit, image);
}

int ReadJpegInfo(std::string_view path, PictureInfoRecord& record) {
  if (!ReadJpegHeader(path, 1, record, 0)) return 0;
  record.text.reset();
  return 1;
}

int ReadPmpInfo(std::string_view path, PictureInfoRecord& record) {
  std::uint32_t offset = 0;
  if (ReadPmpHead(path, offset) != kLoaderNone) return 0;
  if (!ReadJpegHeader(path, 1, record, offset)) return 0;
  record.text.reset();
  return 1;
}

}  // namespace zel
