// The metadata markers a resized copy keeps: the ICC profile's chunks as one whole profile, in
// their numbered order, a profile cut into chunks again, and the comment cut to what a marker
// holds.
#include "codec/jpeg_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/codec/metadata_fixture.h"

namespace zel {
namespace {

using testing::IccChunk;

// Hands each chunk to Take as an APP2 marker, in the given order, as a reader meets them in a
// file.
jpeg::SourceMetadata WithChunks(const std::vector<std::vector<std::uint8_t>>& chunks) {
  jpeg::SourceMetadata source;
  for (const auto& chunk : chunks) source.Take(jpeg::kMarkerApp2, chunk);
  return source;
}

// The text's bytes, with no terminating NUL.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(IccProfileOf, JoinsTheChunksOfOneProfileInTheirNumberedOrder) {
  const auto first = IccChunk(1, 2, "first half of the profile, ");
  const auto second = IccChunk(2, 2, "second half");
  // Both orders must join to the same profile, so order comes from the chunk numbers, not from
  // arrival.
  for (const auto& chunks : {std::vector{first, second}, std::vector{second, first}}) {
    EXPECT_EQ(jpeg::IccProfileOf(WithChunks(chunks)),
              Bytes("first half of the profile, second half"));
  }
  // No chunks gives an empty profile, not a refusal.
  EXPECT_EQ(jpeg::IccProfileOf(WithChunks({})), std::vector<std::uint8_t>{});
  // A reader that holds the profile whole hands it on as it is.
  jpeg::SourceMetadata whole;
  // A profile set whole, with no chunks, is returned as it is.
  whole.iccProfile = Bytes("a whole profile");
  EXPECT_EQ(jpeg::IccProfileOf(whole), Bytes("a whole profile"));
}

TEST(IccProfileOf, RefusesChunksThatDoNotMakeOneProfile) {
  const struct {
    const char* what;
    std::vector<std::vector<std::uint8_t>> chunks;
  } cases[] = {
      {"one missing", {IccChunk(1, 3, "a"), IccChunk(3, 3, "c")}},
      {"one twice", {IccChunk(1, 2, "a"), IccChunk(1, 2, "a")}},
      {"numbered 0", {IccChunk(0, 1, "a")}},
      {"counts that differ", {IccChunk(1, 2, "a"), IccChunk(2, 3, "b")}},
      {"a number past the count", {IccChunk(1, 2, "a"), IccChunk(5, 2, "b")}},
  };
  for (const auto& c : cases) EXPECT_FALSE(jpeg::IccProfileOf(WithChunks(c.chunks))) << c.what;

  std::vector<std::vector<std::uint8_t>> tooMany;
  // 256 chunks all claiming a count of 255; i % 256 makes the last one number 0, and there is one
  // more chunk than the count allows.
  for (int i = 1; i <= 256; ++i) tooMany.push_back(IccChunk(i % 256, 255, "x"));
  EXPECT_FALSE(jpeg::IccProfileOf(WithChunks(tooMany)));
}

TEST(IccMarkers, CutAProfileIntoChunksThatJoinAgain) {
  // Sizes on both sides of 65519, the most profile bytes one chunk takes: 65519 needs 1 marker,
  // 65520 needs 2, 200000 needs 4, and 255 × 65519 needs 255.
  for (const std::size_t size : {std::size_t{1}, std::size_t{65519}, std::size_t{65520},
                                 std::size_t{200000}, std::size_t{255 * 65519}}) {
    std::vector<std::uint8_t> profile(size);
    // Bytes varied by position, so a chunk joined out of place or twice would change the result.
    for (std::size_t i = 0; i < size; ++i) profile[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    const auto markers = jpeg::IccMarkers(profile);
    ASSERT_TRUE(markers) << size;
    EXPECT_EQ(markers->size(), (size + 65518) / 65519) << size;
    jpeg::SourceMetadata read;
    for (const jpeg::Marker& marker : *markers) {
      EXPECT_EQ(marker.code, jpeg::kMarkerApp2);
      EXPECT_LE(marker.payload.size(), jpeg::kMaxMarkerPayload);
      read.Take(marker.code, marker.payload);
    }
    EXPECT_EQ(jpeg::IccProfileOf(read), profile) << size;
  }
  // One byte more would need a 256th chunk, so it is refused.
  EXPECT_FALSE(jpeg::IccMarkers(std::vector<std::uint8_t>(255 * 65519 + 1)));
}

// Taken in order: an XMP name without its NUL, then two packets, two EXIF blocks, an APP2 that is
// no ICC chunk, and two comments. Only the first packet and first EXIF block (orientation 6) are
// kept, every comment is kept in order, and no ICC chunk is taken.
TEST(SourceMetadata, TakesTheFirstExifBlockAndXmpPacketAndEveryComment) {
  jpeg::SourceMetadata source;
  // The length 41 is given so the embedded NUL is kept: 28 bytes of name, the NUL, and 12 of
  // packet.
  const std::string xmp("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);
  source.Take(jpeg::kMarkerApp1, Bytes("http://ns.adobe.com/xap/1.0/"));  // no end to its name
  source.Take(jpeg::kMarkerApp1, Bytes(xmp));
  source.Take(jpeg::kMarkerApp1, Bytes(xmp + "second"));
  source.Take(jpeg::kMarkerApp1, testing::ExifPayload({false, 6, false}));
  source.Take(jpeg::kMarkerApp1, testing::ExifPayload({false, 3, false}));
  source.Take(jpeg::kMarkerApp2, Bytes("MPF"));
  source.Take(jpeg::kMarkerComment, Bytes("one"));
  source.Take(jpeg::kMarkerComment, Bytes("two"));
  ASSERT_TRUE(source.exif);
  EXPECT_EQ(*source.exif, testing::ExifPayload({false, 6, false}));
  EXPECT_EQ(source.xmp, Bytes(xmp));
  EXPECT_EQ(source.comments, (std::vector{Bytes("one"), Bytes("two")}));
  EXPECT_TRUE(source.iccChunks.empty());
}

TEST(CommentMarker, CutsAfterTheLastWholeCharacterThatFits) {
  const std::string kana = "\xE3\x81\x82";  // あ, three bytes in UTF-8
  struct Case {
    std::string text;
    std::size_t kept;
  };
  // A text exactly as long as the largest marker payload.
  const std::string fits(jpeg::kMaxMarkerPayload, 'a');
  const Case cases[] = {
      {"", 0},
      {fits, fits.size()},
      {fits + "b", fits.size()},
      {std::string(jpeg::kMaxMarkerPayload - 1, 'a') + kana, jpeg::kMaxMarkerPayload - 1},
      {std::string(jpeg::kMaxMarkerPayload - 3, 'a') + kana + kana, jpeg::kMaxMarkerPayload},
  };
  // With N = kMaxMarkerPayload: N − 1 'a' plus a three-byte あ would need N + 2 bytes, so the
  // character is dropped and N − 1 kept; N − 3 'a' plus two あ keeps the first, ending at exactly
  // N.
  for (const Case& c : cases) {
    const jpeg::Marker marker = jpeg::CommentMarker(c.text);
    EXPECT_EQ(marker.code, jpeg::kMarkerComment);
    EXPECT_EQ(std::string(marker.payload.begin(), marker.payload.end()), c.text.substr(0, c.kept))
        << c.text.size();
  }
}

}  // namespace
}  // namespace zel
