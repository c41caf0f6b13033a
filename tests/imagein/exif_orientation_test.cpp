// The EXIF orientation read from a stream's markers alone, wherever the block lies among them,
// and what a damaged or cut stream answers.
#include "imagein/exif_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "tests/codec/metadata_fixture.h"
#include "tests/imagein/jpeg_fixture.h"

namespace zel {
namespace {

using jpeg::Marker;

// Builds an APP1 marker whose payload is an EXIF block from the metadata fixture. An orientation
// of 0 stands below for a block with no Orientation tag.
Marker Exif(int orientation, bool bigEndian = false) {
  return {jpeg::kMarkerApp1, testing::ExifPayload({bigEndian, orientation, true})};
}

Marker Bytes(int code, const std::string& text) {
  return {code, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Encoded once and kept in a function-local static, so every case splices markers into the same 8
// x 8 stream.
const std::string& Picture() {
  static const std::string jpeg = testing::FlatJpeg(8, 8, testing::JpegKind::Colour, 200, 10, 10);
  return jpeg;
}

// Copies the text into bytes and reads the orientation from a memory source over them, without a
// file.
PictureOrientation Read(const std::string& bytes) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  MemoryByteSource source(data);
  return ReadJpegOrientation(source);
}

// Points the EXIF sub-directory offset far beyond the payload. The block is then found, but it
// cannot be followed.
std::vector<std::uint8_t> DamagedExif() {
  std::vector<std::uint8_t> payload = testing::ExifPayload({false, 6, true});
  testing::Put32(payload, testing::exif_at::kExifIfdPointer, 0xFFFFFFF0);
  return payload;
}

TEST(ReadJpegOrientation, FindsTheFirstExifBlockAmongTheHeaderMarkers) {
  // In the tables case WithMarkers gets only the two start bytes, so its output less those bytes
  // is the bare EXIF segment, spliced in before the first start-of-scan marker. In the fill-bytes
  // case, substr(3) drops the start marker and the next marker's first 0xFF, and three 0xFF bytes
  // stand in for that one.
  const struct {
    const char* what;
    std::string bytes;
    // 0 whenever no usable orientation comes from the stream.
    int orientation;
    // Set when an EXIF block is found but its directory cannot be followed.
    bool damaged;
  } cases[] = {
      {"right after the start", testing::WithMarkers(Picture(), {Exif(6)}), 6, false},
      {"big-endian", testing::WithMarkers(Picture(), {Exif(8, true)}), 8, false},
      {"after JFIF, XMP and a comment",
       testing::WithMarkers(Picture(), {Bytes(0xE0, std::string("JFIF\0", 5) + "1234567"),
                                        Bytes(jpeg::kMarkerApp1, "http://ns.adobe.com/xap/1.0/"),
                                        Bytes(jpeg::kMarkerComment, "hello"), Exif(3)}),
       3, false},
      // The stream's own tables come first, as some programs write them.
      {"after the tables",
       Picture().substr(0, Picture().find("\xFF\xDA")) +
           testing::WithMarkers("\xFF\xD8", {Exif(5)}).substr(2) +
           Picture().substr(Picture().find("\xFF\xDA")),
       5, false},
      {"the first of two", testing::WithMarkers(Picture(), {Exif(2), Exif(7)}), 2, false},
      {"fill bytes before a marker",
       "\xFF\xD8\xFF\xFF\xFF" + testing::WithMarkers(Picture(), {Exif(4)}).substr(3), 4, false},
      {"no EXIF block", Picture(), 0, false},
      {"no Orientation in it", testing::WithMarkers(Picture(), {Exif(0)}), 0, false},
      {"an Orientation out of range", testing::WithMarkers(Picture(), {Exif(9)}), 0, false},
      {"a damaged block", testing::WithMarkers(Picture(), {{jpeg::kMarkerApp1, DamagedExif()}}), 0,
       true},
      {"a block after the first scan", Picture() + testing::WithMarkers("\xFF\xD8", {Exif(6)}), 0,
       false},
      {"cut inside the block", testing::WithMarkers(Picture(), {Exif(6)}).substr(0, 40), 0, false},
      {"a length below two", std::string("\xFF\xD8\xFF\xE1\x00\x01", 6) + "Exif", 0, false},
      {"no marker after the start", std::string("\xFF\xD8\x00\xFF\xE1", 5), 0, false},
      {"not a JPEG", "BM" + std::string(60, '\0'), 0, false},
      {"nothing", "", 0, false},
  };
  // Each case is checked for both fields, so a missing block and a damaged one are told apart
  // although both give orientation 0.
  for (const auto& c : cases) {
    const PictureOrientation read = Read(c.bytes);
    EXPECT_EQ(read.orientation, c.orientation) << c.what;
    EXPECT_EQ(read.damagedExif, c.damaged) << c.what;
  }
}

}  // namespace
}  // namespace zel
