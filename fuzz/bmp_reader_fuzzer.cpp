// ReadBmpFile and ReadBmpInfo on any bytes, read from memory; what reads is written back as a
// bitmap and read again, so that the writer meets every header the reader lets through.
//
// Seeds: fuzz/corpus/bmp (copy them to a scratch folder: the fuzzer adds to its corpus folder).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_file.h"
#include "imagein/bmp_reader.h"
#include "imageout/picture_writer.h"
#include "platform/byte_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::fuzz::FuzzFile files('F', "bmp");
  zel::MemoryByteSource source(std::span(data, size));

  zel::PictureInfoRecord record;
  // Whether damaged bytes are read is of no interest here; a crash is.
  static_cast<void>(zel::ReadBmpInfo(source, record));

  zel::DibImage image;
  if (zel::IsLoaded(zel::ReadBmpFile(source, image)) && image.pixels.size() <= (1u << 20)) {
    // Whether the write and the second read succeed, they must not crash.
    static_cast<void>(
        zel::WritePictureFile(zel::OutputFormat::kBmp, files.Path("out.bmp"), nullptr, 0, image));
    zel::DibImage again;
    static_cast<void>(zel::ReadBmpFile(files.Path("out.bmp"), again));
  }
  return 0;
}
