// The metadata markers a resized copy keeps: the ICC profile's chunks as one whole profile, in
// their numbered order, and the comment cut to what a marker holds.
#include "codec/jpeg_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/codec/metadata_fixture.h"

namespace zel {
namespace {

using testing::IccChunk;

jpeg::SourceMetadata WithChunks(const std::vector<std::vector<std::uint8_t>>& chunks) {
  jpeg::SourceMetadata source;
  for (const auto& chunk : chunks) source.Take(jpeg::kMarkerApp2, chunk);
  return source;
}

TEST(IccMarkers, PutsTheChunksOfOneProfileInTheirNumberedOrder) {
  const auto first = IccChunk(1, 2, "first half of the profile");
  const auto second = IccChunk(2, 2, "second half");
  for (const auto& chunks : {std::vector{first, second}, std::vector{second, first}}) {
    const auto markers = jpeg::IccMarkers(WithChunks(chunks));
    ASSERT_TRUE(markers);
    ASSERT_EQ(markers->size(), 2u);
    EXPECT_EQ((*markers)[0].code, jpeg::kMarkerApp2);
    EXPECT_EQ((*markers)[0].payload, first);
    EXPECT_EQ((*markers)[1].payload, second);
  }
  const auto none = jpeg::IccMarkers(WithChunks({}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(IccMarkers, RefusesChunksThatDoNotMakeOneProfile) {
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
  for (const auto& c : cases) EXPECT_FALSE(jpeg::IccMarkers(WithChunks(c.chunks))) << c.what;

  std::vector<std::vector<std::uint8_t>> tooMany;
  for (int i = 1; i <= 256; ++i) tooMany.push_back(IccChunk(i % 256, 255, "x"));
  EXPECT_FALSE(jpeg::IccMarkers(WithChunks(tooMany)));
}

TEST(SourceMetadata, TakesTheFirstExifBlockAndNoOtherApp1OrApp2) {
  jpeg::SourceMetadata source;
  const std::string xmp = "http://ns.adobe.com/xap/1.0/";
  const std::string mpf = "MPF";
  source.Take(jpeg::kMarkerApp1, std::vector<std::uint8_t>(xmp.begin(), xmp.end()));
  source.Take(jpeg::kMarkerApp1, testing::ExifPayload({false, 6, false}));
  source.Take(jpeg::kMarkerApp1, testing::ExifPayload({false, 3, false}));
  source.Take(jpeg::kMarkerApp2, std::vector<std::uint8_t>(mpf.begin(), mpf.end()));
  ASSERT_TRUE(source.exif);
  EXPECT_EQ(*source.exif, testing::ExifPayload({false, 6, false}));
  EXPECT_TRUE(source.iccChunks.empty());
}

TEST(CommentMarker, CutsAfterTheLastWholeCharacterThatFits) {
  const std::string kana = "\xE3\x81\x82";  // あ, three bytes in UTF-8
  struct Case {
    std::string text;
    std::size_t kept;
  };
  const std::string fits(jpeg::kMaxMarkerPayload, 'a');
  const Case cases[] = {
      {"", 0},
      {fits, fits.size()},
      {fits + "b", fits.size()},
      {std::string(jpeg::kMaxMarkerPayload - 1, 'a') + kana, jpeg::kMaxMarkerPayload - 1},
      {std::string(jpeg::kMaxMarkerPayload - 3, 'a') + kana + kana, jpeg::kMaxMarkerPayload},
  };
  for (const Case& c : cases) {
    const jpeg::Marker marker = jpeg::CommentMarker(c.text);
    EXPECT_EQ(marker.code, jpeg::kMarkerComment);
    EXPECT_EQ(std::string(marker.payload.begin(), marker.payload.end()), c.text.substr(0, c.kept))
        << c.text.size();
  }
}

}  // namespace
}  // namespace zel
