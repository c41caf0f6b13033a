// The EXIF block of a camera JPEG: its orientation in either byte order, the block rewritten for a
// resized copy, and blocks that point outside themselves.
#include "codec/exif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/codec/metadata_fixture.h"

namespace zel {
namespace {

using testing::ExifOptions;
using testing::ExifPayload;
namespace at = testing::exif_at;

// Builds changes that only say whether to turn the picture upright; every other field of
// ExifChanges keeps its default.
exif::ExifChanges Turned(bool upright) {
  exif::ExifChanges changes;
  changes.upright = upright;
  return changes;
}

// Orientation 0 builds a payload with no orientation entry, so orientationAt is empty only then; 9
// still has an entry but is out of range and reads as 0. Either way the block keeps IFD1, and its
// length without the thumbnail ends where IFD1 starts.
TEST(ParseExif, ReadsEachOrientationInBothByteOrders) {
  for (const bool big : {false, true}) {
    for (int orientation = 0; orientation <= 9; ++orientation) {
      const auto block = exif::ParseExif(ExifPayload({big, orientation, true}));
      ASSERT_TRUE(block) << big << orientation;
      EXPECT_EQ(block->orientation, orientation <= 8 ? orientation : 0) << big << orientation;
      EXPECT_EQ(block->orientationAt.has_value(), orientation != 0);
      EXPECT_TRUE(block->hasIfd1);
      EXPECT_EQ(block->lengthWithoutThumbnail, at::kIfd1);
    }
  }
}

// The source has orientation 6 and a thumbnail in IFD1; each rewrite must end at IFD1 and zero the
// link to it, in both byte orders.
TEST(RewriteExif, DropsTheThumbnailAndSetsTheOrientationOnlyWhenTurned) {
  for (const bool big : {false, true}) {
    const std::vector<std::uint8_t> source = ExifPayload({big, 6, true});
    const auto block = exif::ParseExif(source);
    ASSERT_TRUE(block);
    for (const bool upright : {false, true}) {
      const std::vector<std::uint8_t> out =
          exif::RewriteExif(source, *block, Turned(upright)).value();
      // Everything before IFD1 is kept as it was, but for the link and the orientation.
      ASSERT_EQ(out.size(), at::kIfd1);
      EXPECT_EQ(testing::Get32(out, at::kIfd1Link), 0u);
      // Upright writes 1, the orientation of a picture already turned; otherwise the 6 of the
      // source is kept.
      EXPECT_EQ(testing::Get16(out, at::kOrientationValue), upright ? 1 : 6);
      // The expected bytes are built separately, from the source cut at IFD1 with the same two
      // fields patched, so any other changed byte fails the comparison.
      std::vector<std::uint8_t> expected(source.begin(), source.begin() + at::kIfd1);
      testing::Put32(expected, at::kIfd1Link, 0);
      testing::Put16(expected, at::kOrientationValue, upright ? 1 : 6);
      EXPECT_EQ(out, expected);
      // Parsed again, the rewrite must be a valid block with no IFD1 left and the orientation as
      // written.
      const auto again = exif::ParseExif(out);
      ASSERT_TRUE(again);
      EXPECT_FALSE(again->hasIfd1);
      EXPECT_EQ(again->orientation, upright ? 1 : 6);
    }
  }
}

TEST(RewriteExif, SetsTheWrittenSizeAndDropsTheGpsPositionWhenAsked) {
  namespace gps = testing::gps_exif_at;
  struct Case {
    bool longSizes;
    std::uint32_t width, height;
    std::uint16_t widthType;  // as written: a SHORT stays one while the size fits
  };
  // widthType traced: 800 fits a SHORT, so the first case writes type 3; the second keeps the
  // source's LONG (4); 70000 is over 65535, so the third must widen a SHORT to a LONG.
  const Case cases[] = {
      {false, 800, 600, 3},
      {true, 800, 600, 4},
      {false, 70000, 20, 4},
  };
  for (const bool big : {false, true}) {
    for (const Case& c : cases) {
      for (const bool dropGps : {false, true}) {
        // The source is a 4000 by 3000 block with one GPS entry, its sizes stored as SHORT or LONG
        // as longSizes says.
        const std::vector<std::uint8_t> source =
            testing::GpsExifPayload(big, 4000, 3000, c.longSizes);
        const auto block = exif::ParseExif(source);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->gpsEntries.size(), 1u);
        exif::ExifChanges changes;
        changes.dropGps = dropGps;
        changes.pixelSize = std::pair{c.width, c.height};
        const std::vector<std::uint8_t> out = exif::RewriteExif(source, *block, changes).value();
        const std::string what = ::testing::PrintToString(std::tuple{big, c.width, dropGps});
        const auto again = exif::ParseExif(out);
        ASSERT_TRUE(again) << what;
        ASSERT_TRUE(again->pixelWidthAt && again->pixelHeightAt) << what;
        EXPECT_EQ(testing::Get16(out, *again->pixelWidthAt + 2), c.widthType) << what;
        // Reads an entry's value from its type at entry+2: a SHORT (3) as 16 bits at entry+8,
        // anything else as 32 bits there.
        const auto value = [&](std::size_t entry) {
          return testing::Get16(out, entry + 2) == 3 ? testing::Get16(out, entry + 8)
                                                     : testing::Get32(out, entry + 8);
        };
        EXPECT_EQ(value(*again->pixelWidthAt), c.width) << what;
        EXPECT_EQ(value(*again->pixelHeightAt), c.height) << what;
        // Only the size and GPS were changed, so the source's orientation 6 must survive.
        EXPECT_EQ(again->orientation, 6) << what;
        EXPECT_EQ(!again->gpsEntries.empty(), !dropGps) << what;
        // Nothing of the position is left in the bytes when it goes.
        const std::vector<std::uint8_t> latitude(source.begin() + gps::kGpsLatitude,
                                                 source.begin() + gps::kEnd);
        // The source's bytes from kGpsLatitude to kEnd are searched for anywhere in the output,
        // not just at their old place, so a copy moved elsewhere also counts.
        const bool latitudeThere =
            std::search(out.begin(), out.end(), latitude.begin(), latitude.end()) != out.end();
        EXPECT_EQ(latitudeThere, !dropGps) << what;
        // The two bytes at kGpsIfd are both zero exactly when the position was dropped.
        EXPECT_EQ(out[gps::kGpsIfd + 1] != 0 || out[gps::kGpsIfd] != 0, !dropGps) << what;
      }
    }
  }
}

// With no orientation entry and no IFD1, asking for upright has nothing to set or cut, so the
// rewrite equals the source byte for byte.
TEST(RewriteExif, ABlockWithoutThumbnailOrOrientationKeepsItsLength) {
  const std::vector<std::uint8_t> source = ExifPayload({false, 0, false});
  const auto block = exif::ParseExif(source);
  ASSERT_TRUE(block);
  EXPECT_EQ(exif::RewriteExif(source, *block, Turned(true)), source);
}

// The link is pointed at offset 8, back at IFD0, so there is no thumbnail at the end to cut: the
// size stays and only the link is zeroed.
TEST(RewriteExif, AThumbnailThatIsNotLastIsUnlinkedButStays) {
  // IFD1 is IFD0 itself: unlinking it is all that can be done.
  std::vector<std::uint8_t> source = ExifPayload({false, 3, true});
  testing::Put32(source, at::kIfd1Link, 8);
  const auto block = exif::ParseExif(source);
  ASSERT_TRUE(block);
  const std::vector<std::uint8_t> out = exif::RewriteExif(source, *block, Turned(false)).value();
  ASSERT_EQ(out.size(), source.size());
  EXPECT_EQ(testing::Get32(out, at::kIfd1Link), 0u);
}

// Offset and length tags swapped for the strip pair must still be read as the thumbnail and still
// end the kept length at IFD1.
TEST(ParseExif, AThumbnailInStripsIsCheckedAndDroppedToo) {
  std::vector<std::uint8_t> strips = ExifPayload();
  testing::Put16(strips, at::kThumbnailOffsetTag, 0x0111);  // StripOffsets
  testing::Put16(strips, at::kThumbnailLengthTag, 0x0117);  // StripByteCounts
  const auto block = exif::ParseExif(strips);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->lengthWithoutThumbnail, at::kIfd1);

  // An offset far past the end is refused here as for the usual thumbnail tags.
  std::vector<std::uint8_t> outside = strips;
  testing::Put32(outside, at::kThumbnailOffset, 0xFFFFFF00);
  EXPECT_FALSE(exif::ParseExif(outside));
  // A length tag that no longer pairs with StripOffsets is refused, not read as a thumbnail.
  std::vector<std::uint8_t> unpaired = strips;
  testing::Put16(unpaired, at::kThumbnailLengthTag, 0x0202);
  EXPECT_FALSE(exif::ParseExif(unpaired));
}

// Each case changes one field of a valid payload with orientation 6 and a thumbnail, and parsing
// must refuse it in both byte orders.
TEST(ParseExif, RefusesABlockThatPointsOutsideItself) {
  using Change = std::function<void(std::vector<std::uint8_t>&)>;
  // put16 and put32 capture the offset and value by copy, so each Change can run later on a fresh
  // payload.
  const auto put16 = [](std::size_t where, std::uint16_t value) -> Change {
    return [=](std::vector<std::uint8_t>& p) { testing::Put16(p, where, value); };
  };
  const auto put32 = [](std::size_t where, std::uint32_t value) -> Change {
    return [=](std::vector<std::uint8_t>& p) { testing::Put32(p, where, value); };
  };
  struct Case {
    const char* what;
    Change change;
  };
  const std::vector<Case> cases = {
      {"not a TIFF byte order",
       [](auto& p) {
         // "IM" is neither "II" nor "MM", so the byte order cannot be read.
         p[at::kByteOrder] = 'I';
         p[at::kByteOrder + 1] = 'M';
       }},
      {"not 42", put16(at::kMagic, 43)},
      {"IFD0 beyond the end", put32(at::kIfd0Offset, 0xFFFFFFF0)},
      {"IFD0's count beyond the end", put16(at::kIfd0Count, 0xFFFF)},
      {"a value beyond the end", put32(at::kMakeOffset, 200)},
      {"a value whose offset wraps", put32(at::kMakeOffset, 0xFFFFFFFF)},
      {"a count far beyond the block", put32(at::kMakeCount, 0x80000001)},
      {"a size that wraps in 32 bits",
       [](auto& p) {
         testing::Put16(p, at::kMakeCount - 2, 12);  // DOUBLE: 8 x 0x20000001 bytes
         testing::Put32(p, at::kMakeCount, 0x20000001);
       }},
      {"the EXIF IFD beyond the end", put32(at::kExifIfdPointer, 5000)},
      {"the EXIF IFD's count beyond the end", put16(at::kExifIfdCount, 40)},
      {"a value of the EXIF IFD beyond the end", put32(at::kDateOffset, 0x7FFFFFFF)},
      {"IFD1 beyond the end", put32(at::kIfd1Link, 0xFFFF)},
      {"IFD1 straddling the end",
       [](auto& p) {
         // The link is relative to the TIFF header at kTiff, so IFD1 starts 4 bytes before the end
         // of the payload: there is room for its count but not for its entries and link.
         testing::Put32(p, at::kIfd1Link, static_cast<std::uint32_t>(p.size() - at::kTiff - 4));
       }},
      {"the thumbnail beyond the end", put32(at::kThumbnailOffset, 0xFFFF)},
      {"the thumbnail longer than the block", put32(at::kThumbnailLength, 0xFFFFFFFF)},
      {"a thumbnail offset of the wrong type", put16(at::kThumbnailOffset - 6, 2)},
  };
  // Every case starts from a fresh payload, so only its own change is tested.
  for (const bool big : {false, true}) {
    for (const Case& c : cases) {
      std::vector<std::uint8_t> payload = ExifPayload({big, 6, true});
      c.change(payload);
      EXPECT_FALSE(exif::ParseExif(payload)) << c.what << (big ? " (MM)" : " (II)");
    }
  }
}

TEST(ParseExif, EveryCutOfTheBlockIsRefused) {
  // The thumbnail runs to the end, so every shorter block lacks part of what it points to.
  const std::vector<std::uint8_t> whole = ExifPayload({true, 8, true});
  // Runs from the empty block up to one byte short of the whole block.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
    EXPECT_FALSE(exif::ParseExif(cut)) << length;
  }
}

// An XMP name in APP1 is neither taken as EXIF by IsExifPayload nor parsed by ParseExif.
TEST(ParseExif, AnotherApp1PayloadIsNotExif) {
  const std::string xmp = "http://ns.adobe.com/xap/1.0/";
  EXPECT_FALSE(exif::IsExifPayload(std::vector<std::uint8_t>(xmp.begin(), xmp.end())));
  EXPECT_FALSE(exif::ParseExif(std::vector<std::uint8_t>(xmp.begin(), xmp.end())));
}

}  // namespace
}  // namespace zel
