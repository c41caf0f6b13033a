// The JPEG and PMP readers on any bytes, read from memory: the header and info readers and the
// walk to the EXIF orientation always, the decoders when the picture is small enough for a fuzzer's
// pace (the readers themselves take much larger ones). What decodes is compressed again.
//
// Seeds: fuzz/corpus/jpeg (copy them to a scratch folder: the fuzzer adds to its corpus folder).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_file.h"
#include "imagein/exif_orientation.h"
#include "imagein/jpeg_reader.h"
#include "imageout/picture_writer.h"
#include "platform/byte_stream.h"

namespace {

constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 22;

bool SmallEnough(const zel::PictureInfoRecord& record) {
  return std::int64_t{record.width} * record.height <= kMaxFuzzPixels;
}

int StopHalfway(int current, int total, std::intptr_t) { return current * 2 >= total ? 1 : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::fuzz::FuzzFile files('G', "jpeg");
  zel::MemoryByteSource source(std::span(data, size));
  zel::DibImage image;
  zel::PictureInfoRecord record;

  static_cast<void>(zel::ReadJpegOrientation(source));
  if (source.Seek(0) != 1) return 0;

  if (zel::ReadJpegInfo(source, record) == 1 && SmallEnough(record)) {
    // Whatever each read answers, it must not crash.
    if (zel::IsLoaded(zel::ReadJpegFile(source, nullptr, 0, 1, 0, image))) {
      static_cast<void>(zel::WritePictureFile(zel::OutputFormat::kJpeg, files.Path("out.jpg"),
                                              nullptr, 0, image));
    }
    static_cast<void>(zel::ReadJpegPreview(source, nullptr, 0, 0, 64, image));
    static_cast<void>(zel::ReadJpegFile(source, StopHalfway, 0, 2, 0, image));
  }
  if (zel::ReadPmpInfo(source, record) == 1 && SmallEnough(record)) {
    static_cast<void>(zel::ReadPmpFile(source, nullptr, 0, image));
    static_cast<void>(zel::ReadPmpPreview(source, nullptr, 0, 32, image));
  }
  return 0;
}
