/*
 * Converts between the fixed-size head of a BMP file and its two header structs, reading and
 * writing each field little-endian at its offset. The file header comes first, and the info header
 * follows at kFileHeaderBytes. StoreHead writes the same offsets that the two Load functions read.
 */
#include "codec/bmp_format.h"

#include "platform/byte_order.h"

namespace zel::bmp {

using platform::LoadLe16;
using platform::LoadLe32;
using platform::StoreLe16;
using platform::StoreLe32;

FileHeader LoadFileHeader(const Head& head) {
  FileHeader file;
  // The signature is only recorded and never rejected here, so the caller decides. Bytes 6 to 9
  // are not read.
  file.signatureBM = head[0] == 'B' && head[1] == 'M';
  file.fileSize = LoadLe32(&head[2]);
  file.pixelOffset = LoadLe32(&head[10]);
  return file;
}

BitmapInfoHeader LoadInfoHeader(const Head& head) {
  const std::uint8_t* p = &head[kFileHeaderBytes];
  BitmapInfoHeader h;
  h.biSize = LoadLe32(p);
  // Signed fields are read as unsigned and converted, so stored bytes 0xFFFFFF9C give -100.
  h.biWidth = static_cast<std::int32_t>(LoadLe32(p + 4));
  h.biHeight = static_cast<std::int32_t>(LoadLe32(p + 8));
  h.biPlanes = LoadLe16(p + 12);
  h.biBitCount = LoadLe16(p + 14);
  h.biCompression = LoadLe32(p + 16);
  h.biSizeImage = LoadLe32(p + 20);
  h.biXPelsPerMeter = static_cast<std::int32_t>(LoadLe32(p + 24));
  h.biYPelsPerMeter = static_cast<std::int32_t>(LoadLe32(p + 28));
  h.biClrUsed = LoadLe32(p + 32);
  h.biClrImportant = LoadLe32(p + 36);
  return h;
}

Head StoreHead(const FileHeader& file, const BitmapInfoHeader& h) {
  // Zero-initialised, so the bytes that are never stored, between fileSize and pixelOffset, stay
  // zero.
  Head head{};
  // "BM" is always written, whatever file.signatureBM holds.
  head[0] = 'B';
  head[1] = 'M';
  StoreLe32(&head[2], file.fileSize);
  StoreLe32(&head[10], file.pixelOffset);
  std::uint8_t* p = &head[kFileHeaderBytes];
  StoreLe32(p, h.biSize);
  // This is the reverse of the load cast: -100 is stored as 0xFFFFFF9C, and LoadInfoHeader returns
  // the same value.
  StoreLe32(p + 4, static_cast<std::uint32_t>(h.biWidth));
  StoreLe32(p + 8, static_cast<std::uint32_t>(h.biHeight));
  StoreLe16(p + 12, h.biPlanes);
  StoreLe16(p + 14, h.biBitCount);
  StoreLe32(p + 16, h.biCompression);
  StoreLe32(p + 20, h.biSizeImage);
  StoreLe32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  StoreLe32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  StoreLe32(p + 32, h.biClrUsed);
  StoreLe32(p + 36, h.biClrImportant);
  return head;
}

}  // namespace zel::bmp
