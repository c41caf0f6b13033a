// The JPEG and PMP readers on any bytes: the header and info readers always, the decoders when
// the picture is small enough for a fuzzer's pace (the readers themselves take much larger ones).
//
// Seeds: fuzz/corpus/jpeg (copy them to a scratch folder: the fuzzer adds to its corpus folder).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "imagein/jpeg_reader.h"
#include "imageout/picture_writer.h"

namespace {

constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 22;

bool SmallEnough(const zel::PictureInfoRecord& record) {
  return std::int64_t{record.width} * record.height <= kMaxFuzzPixels;
}

int StopHalfway(int current, int total, std::intptr_t) { return current * 2 >= total ? 1 : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::fuzz::FuzzFile files('G', "jpeg");
  const std::string path = files.Put("in.jpg", data, size);
  zel::DibImage image;
  zel::PictureInfoRecord record;

  if (zel::ReadJpegInfo(path, record) == 1 && SmallEnough(record)) {
    if (zel::ReadJpegFile(path, nullptr, 0, 1, 0, image) == 1) {
      zel::WritePictureFile(zel::OutputFormat::kJpeg, files.Path("out.jpg"), nullptr, 0, image);
    }
    zel::ReadJpegPreview(path, nullptr, 0, 0, 64, image);
    zel::ReadJpegFile(path, StopHalfway, 0, 2, 0, image);
  }
  if (zel::ReadPmpInfo(path, record) == 1 && SmallEnough(record)) {
    zel::ReadPmpFile(path, nullptr, 0, image);
    zel::ReadPmpPreview(path, nullptr, 0, 32, image);
  }
  return 0;
}
