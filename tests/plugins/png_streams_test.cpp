// Our PNG plug-in inflates the picture data itself and hands libpng the same stream stored: for
// every shape a file's compressed stream and its chunks may take, sound or damaged, the plug-in
// reads the rows libpng with its own zlib reads from the same file, and fails where it fails.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imagein/loader_dispatch.h"
#include "imagein/plugin_host.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The picture's size, shared by the writer, the row buffers and every row check: a row is 150 × 3
// = 450 bytes of BGR, and 451 in the stream with its filter byte.
constexpr int kWidth = 150, kHeight = 120;

// Smooth colours with some noise: dynamic Huffman codes pay off, and every row differs.
Bytes Pixels() {
  Bytes rgb(std::size_t{kWidth} * kHeight * 3);
  // A fixed seed, so each call gives the same picture and each Split of a fresh WritePng gives the
  // same rows.
  std::uint32_t noise = 7;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // One noise step per pixel; only its top 3 bits reach green (0 to 7), so neighbouring pixels
      // stay close.
      noise = noise * 1664525u + 1013904223u;
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      p[0] = static_cast<std::uint8_t>(x + y);
      p[1] = static_cast<std::uint8_t>(y * 2 + (noise >> 29));
      // Blue steps in bands 8 pixels wide: x = 13 gives 8, x = 16 gives 16.
      p[2] = static_cast<std::uint8_t>((x / 8) * 8);
    }
  }
  return rgb;
}

// An RGB PNG of the pixels written by libpng: one IDAT, then IEND.
Bytes WritePng(bool interlaced) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Each buffer libpng writes is appended to `file`; no flush callback is needed, the output stays
  // in memory.
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep data, size_t n) {
        auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A 1 MiB buffer holds the whole deflated picture, so libpng writes it as a single IDAT, which
  // Split needs: it takes only the first IDAT's data as the whole stream.
  png_set_compression_buffer_size(png, 1 << 20);
  png_write_info(png, info);
  Bytes pixels = Pixels();
  // Row pointers into the one pixel buffer; png_write_image produces the Adam7 passes from them
  // itself when interlacing is set.
  std::vector<png_bytep> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) rows[y] = &pixels[static_cast<std::size_t>(y) * kWidth * 3];
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

// Builds a chunk: big-endian length, 4-byte type, data, then CRC-32. Chunk("IEND", {}) gives 12
// bytes: four zero length bytes, the type and its CRC.
Bytes Chunk(const char* type, const Bytes& data) {
  Bytes chunk;
  const auto length = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(std::uint8_t(length >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers the type and data but not the length, hence the 4-byte offset.
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(std::uint8_t(crc >> shift));
  return chunk;
}

// A file cut apart: what comes before the IDAT chunk, its zlib stream and the filtered rows
// the stream holds.
struct Parts {
  Bytes head;
  Bytes stream;
  Bytes rows;
};

// Walks the chunks from just past the 8-byte signature, each taking 12 + length bytes, until the
// first IDAT; the file must hold one, for the walk has no other end.
Parts Split(const Bytes& file) {
  Parts parts;
  std::size_t at = 8;
  for (;;) {
    const std::uint32_t length =
        std::uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
      // head keeps everything before the IDAT's length field, signature and IHDR included, so
      // Assemble can append new IDATs straight after it.
      parts.head.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
      // The data starts 8 bytes in, after length and type; the CRC is left out.
      parts.stream.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
      break;
    }
    at += 12 + length;
  }
  // Twice the 120 × 451 = 54120 filtered bytes of the plain picture, room for the interlaced
  // layout as well, whose passes add filter bytes.
  parts.rows.resize(std::size_t{kHeight} * (1 + kWidth * 3) * 2);
  uLongf size = parts.rows.size();
  EXPECT_EQ(uncompress(parts.rows.data(), &size, parts.stream.data(),
                       static_cast<uLong>(parts.stream.size())),
            Z_OK);
  // Trimmed to the size uncompress reported, so rows is exactly the filtered data.
  parts.rows.resize(size);
  return parts;
}

// How the filtered rows are deflated: level and strategy for each third of them.
struct Deflation {
  // Compression level of each third; 0 gives stored blocks.
  int level[3];
  // zlib strategy of each third, such as Z_FIXED for fixed Huffman codes.
  int strategy[3];
};

// Re-deflates the filtered rows as one zlib stream in three pieces, so a stream can mix block
// kinds.
Bytes Deflate(const Bytes& rows, const Deflation& how) {
  z_stream z{};
  // The init level is only a start; deflateParams sets each piece's own level and strategy before
  // it is fed.
  EXPECT_EQ(deflateInit(&z, how.level[0]), Z_OK);
  // compressBound plus a margin, so no deflate call runs out of output: next_out is never
  // refilled.
  Bytes out(compressBound(static_cast<uLong>(rows.size())) + 1024);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // For 54120 bytes each third is 18040; the last piece takes what remains, so a size not
  // divisible by 3 loses nothing.
  const std::size_t third = rows.size() / 3;
  for (int part = 0; part < 3; ++part) {
    EXPECT_EQ(deflateParams(&z, how.level[part], how.strategy[part]), Z_OK);
    z.next_in = const_cast<Bytef*>(rows.data() + part * third);
    z.avail_in = static_cast<uInt>(part < 2 ? third : rows.size() - 2 * third);
    // Z_FULL_FLUSH ends the first two pieces on a byte boundary; Z_FINISH writes the last block
    // and the Adler-32 trailer, which is why it alone returns Z_STREAM_END.
    EXPECT_EQ(deflate(&z, part < 2 ? Z_FULL_FLUSH : Z_FINISH), part < 2 ? Z_OK : Z_STREAM_END);
  }
  // total_out is the stream's full length, zlib header and trailer included.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

constexpr Deflation kDynamic{{9, 9, 9},
                             {Z_DEFAULT_STRATEGY, Z_DEFAULT_STRATEGY, Z_DEFAULT_STRATEGY}};
// Level 0 throughout: stored blocks only, each with its length and that length's complement.
constexpr Deflation kStored{{0, 0, 0},
                            {Z_DEFAULT_STRATEGY, Z_DEFAULT_STRATEGY, Z_DEFAULT_STRATEGY}};
// Stored blocks, then fixed-code blocks, then level 9 blocks, one kind per third.
constexpr Deflation kMixed{{0, 6, 9}, {Z_DEFAULT_STRATEGY, Z_FIXED, Z_DEFAULT_STRATEGY}};

// The stream in IDAT chunks cut at `cuts` (offsets into the stream, rising), between `head` and
// IEND.
Bytes Assemble(const Bytes& head, const Bytes& stream, const std::vector<std::size_t>& cuts,
               const Bytes& beforeEnd = {}) {
  Bytes file = head;
  std::size_t from = 0;
  // The stream's end becomes the last cut, so the final piece runs to the end; equal cuts, or a
  // cut at 0 or at the end, make empty IDATs. Cuts {0, 0, h} give two empty chunks, then [0, h),
  // then [h, end).
  std::vector<std::size_t> ends = cuts;
  ends.push_back(stream.size());
  for (const std::size_t to : ends) {
    const Bytes piece(stream.begin() + static_cast<std::ptrdiff_t>(from),
                      stream.begin() + static_cast<std::ptrdiff_t>(to));
    const Bytes chunk = Chunk("IDAT", piece);
    file.insert(file.end(), chunk.begin(), chunk.end());
    from = to;
  }
  // Lets a case put a chunk such as tEXt between the last IDAT and IEND.
  file.insert(file.end(), beforeEnd.begin(), beforeEnd.end());
  const Bytes end = Chunk("IEND", {});
  file.insert(file.end(), end.begin(), end.end());
  return file;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Where a picture's reading stops: the rows read (blue, green, red), and whether all were.
struct Read {
  // BGR rows of 450 bytes each, top row first.
  std::vector<Bytes> rows;
  // True only when reading got past every row with no error.
  bool whole = false;
};

// State of libpng's read callback: a copy of the file and the offset of the next byte to hand
// over.
struct Reference {
  Bytes file;
  std::size_t at = 0;
};

// libpng with its own zlib and its default checks, reading the rows one by one from memory.
Read ReadWithLibpng(const Bytes& file) {
  Read read;
  Reference source{file, 0};
  // The error handler longjmps to the setjmp below, so any libpng error ends the read with the
  // rows kept so far; warnings are dropped.
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, size_t n) {
    auto* s = static_cast<Reference*>(png_get_io_ptr(p));
    // A request past the file's end is raised as an error, which is how a truncated file ends the
    // read.
    if (s->file.size() - s->at < n) png_error(p, "cut");
    std::memcpy(data, s->file.data() + s->at, n);
    s->at += n;
  });
  Bytes row(std::size_t{kWidth} * 3);
  Bytes all(std::size_t{kWidth} * kHeight * 3);
  int passes = 1;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_read_info(png, info);
    // BGR so that rows compare byte for byte with the plug-in's ZEL_SPI_ROWS_BGR rows and with
    // ReadWhole's.
    png_set_bgr(png);
    // 7 for Adam7, 1 otherwise; with 7 every row is read once per pass, each pass filling in its
    // pixels in `all`.
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < kHeight; ++y) {
        // Plain rows go through one buffer and are copied out at once, so a failure keeps every
        // row before it.
        png_bytep target = passes > 1 ? &all[static_cast<std::size_t>(y) * kWidth * 3] : row.data();
        png_read_row(png, target, nullptr);
        if (passes == 1) read.rows.push_back(row);
      }
    }
    // Interlaced rows are complete only after the last pass, so they are handed out only when
    // every pass succeeded; a failure leaves none.
    if (passes > 1) {
      for (int y = 0; y < kHeight; ++y) {
        read.rows.emplace_back(all.begin() + y * kWidth * 3, all.begin() + (y + 1) * kWidth * 3);
      }
    }
    read.whole = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return read;
}

class PngStreamsTest : public ::testing::Test {
 protected:
  // Places the built PNG plug-in in the drive's plugins folder and loads that folder, which must
  // return 1.
  void SetUp() override {
    plugintest::PlaceBuiltPlugin(drive, "plugins", PNG_PLUGIN_PATH);
    ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
  }
  void TearDown() override { UnloadPlugins(); }

  // The plug-in's rows, a row a call, up to its first failure.
  Read ReadRows(const std::string& path) {
    Read read;
    platform::File file = platform::File::Open(path, platform::OpenMode::Read);
    std::string hostPath;
    // Finds the row calls of the first plug-in that takes the file; hostPath is filled here and
    // used for the open below.
    const std::optional<PluginRowCalls> calls = RowCallsOfFirstTaker(path, file, hostPath);
    EXPECT_TRUE(calls);
    if (!calls) return read;
    ZelSpiRowHeader header{};
    ZelSpiRowReader* reader = nullptr;
    // A failed open returns an empty read that is not whole, as kNothing expects.
    if (calls->open(hostPath.c_str(), 0, 0, ZEL_SPI_ROWS_BGR, &header, &reader) != ZEL_SPI_OK) {
      return read;
    }
    Bytes row(std::size_t{kWidth} * 3);
    // Stops at the header's height or at the first call that does not return ZEL_SPI_OK, so rows
    // holds only what was read before a failure.
    while (read.rows.size() < static_cast<std::size_t>(header.height) &&
           calls->read(reader, row.data(), 1, 0) == ZEL_SPI_OK) {
      read.rows.push_back(row);
    }
    // Compared with kHeight, not header.height, so a header giving fewer rows does not count as
    // whole.
    read.whole = read.rows.size() == static_cast<std::size_t>(kHeight);
    calls->close(reader);
    return read;
  }

  // The plug-in's whole picture, nothing when it fails.
  Read ReadWhole(const std::string& path) {
    Read read;
    DibImage image;
    // Any result other than kLoaded is a failure with no rows, whatever the loader left in the
    // image.
    if (LoadDibFile(path, nullptr, 0, image) != LoadResult::kLoaded) return read;
    for (int y = 0; y < kHeight; ++y) {
      Bytes row;
      for (int x = 0; x < kWidth; ++x) {
        // Pixels packed blue, green, red, the order libpng's rows take after png_set_bgr.
        const plugintest::Bgr p = plugintest::PixelAt(image, x, y);
        row.insert(row.end(), {p.blue, p.green, p.red});
      }
      read.rows.push_back(row);
    }
    read.whole = true;
    return read;
  }

  // Drive C:, holding the plug-in and each case's file, made anew for each test.
  testkit::TempDrive drive{'C'};
};

// kRowsThenFailure: the plug-in reads the sound picture's first rows, at least as many as libpng
// reads (of `atLeastAsFrom` when given), then fails. It may read more: libpng's zlib also fails
// a row that a damaged block's header follows, and a read cut short loses what it did read.
enum class Expect { kWhole, kRowsThenFailure, kNothing };

struct StreamCase {
  const char* name;
  // Interlaced cases are checked through the whole-picture load only.
  bool interlaced;
  std::function<Bytes(const Parts&)> make;
  Expect expect;
  // When set, libpng's rows from this file, not from the case's own, are the floor for
  // kRowsThenFailure.
  std::function<Bytes(const Parts&)> atLeastAsFrom = nullptr;
};

TEST_F(PngStreamsTest, EveryStreamShapeReadsAsLibpngReadsIt) {
  // A cut at every offset past 0: each IDAT carries one byte of the stream.
  const auto oneByteChunks = [](const Bytes& stream) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < stream.size(); ++i) cuts.push_back(i);
    return cuts;
  };
  // Flips the low bit of the last CRC byte of the chunk ending at `chunkEnd`.
  const auto withBadCrc = [](Bytes file, std::size_t chunkEnd) {
    file[chunkEnd - 1] ^= 0x01;
    return file;
  };
  const StreamCase cases[] = {
      {"one chunk, dynamic blocks", false,
       [](const Parts& p) { return Assemble(p.head, Deflate(p.rows, kDynamic), {}); },
       Expect::kWhole},
      {"stored, fixed and dynamic blocks", false,
       [](const Parts& p) { return Assemble(p.head, Deflate(p.rows, kMixed), {}); },
       Expect::kWhole},
      {"stored blocks only", false,
       [](const Parts& p) { return Assemble(p.head, Deflate(p.rows, kStored), {}); },
       Expect::kWhole},
      {"chunks of one byte", false,
       [&](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kMixed);
         return Assemble(p.head, stream, oneByteChunks(stream));
       },
       Expect::kWhole},
      {"empty chunks first, between and last", false,
       [](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kDynamic);
         const std::size_t half = stream.size() / 2;
         // Cuts 0, 0 make two empty IDATs before the data, half three times two between, and
         // stream.size() one after.
         return Assemble(p.head, stream, {0, 0, half, half, half, stream.size()});
       },
       Expect::kWhole},
      {"cut inside the zlib header and inside the Adler-32", false,
       [](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kDynamic);
         // Cut 1 splits the 2-byte zlib header; the last two split the 4-byte Adler-32 after its
         // first and third bytes.
         return Assemble(p.head, stream, {1, stream.size() - 3, stream.size() - 1});
       },
       Expect::kWhole},
      {"bytes after the stream's end, in its chunk and in another", false,
       [](const Parts& p) {
         const Bytes stream = Concat(Deflate(p.rows, kDynamic), Bytes(40, 0xA5));
         // Of the 40 extra bytes, 20 end the stream's own chunk and 20 fill a chunk of their own.
         return Assemble(p.head, stream, {stream.size() - 20});
       },
       Expect::kWhole},
      {"a damaged ancillary chunk before the data", false,
       [&](const Parts& p) {
         const Bytes text = Chunk("tEXt", Bytes{'a', 0, 'b', 'c'});
         // The spoiled CRC is the tEXt chunk's, which ends at head.size() + text.size().
         return Assemble(withBadCrc(Concat(p.head, text), p.head.size() + text.size()),
                         Deflate(p.rows, kDynamic), {});
       },
       Expect::kWhole},
      {"a bad CRC on the header chunk", false,
       [&](const Parts& p) { return Assemble(withBadCrc(p.head, 8 + 25), p.stream, {}); },
       Expect::kNothing},
      // Nothing of a chunk whose CRC is wrong is used: libpng inflates its data before it finds
      // out, here the rows end before it.
      {"a damaged data chunk", false,
       [](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kDynamic);
         const std::size_t half = stream.size() / 2;
         Bytes file = Assemble(p.head, stream, {half});
         // Past head, the first chunk's 12 + half bytes and the second's length and type, this
         // lands halfway into the second chunk's data, leaving its CRC wrong.
         file[p.head.size() + 12 + half + 8 + (stream.size() - half) / 2] ^= 0x08;
         return file;
       },
       Expect::kRowsThenFailure,
       [](const Parts& p) {
         // The floor: libpng on the first half of the stream alone.
         const Bytes stream = Deflate(p.rows, kDynamic);
         return Assemble(p.head, Bytes(stream.begin(), stream.begin() + stream.size() / 2), {});
       }},
      {"a damaged stored block in the middle", false,
       [](const Parts& p) {
         Bytes stream = Deflate(p.rows, kStored);
         // The stored blocks follow the 2-byte zlib header: spoil the second one's length check.
         const std::size_t first = stream[3] | stream[4] << 8;
         // The second block's flag byte: 2 header bytes, 5 block header bytes, then `first` stored
         // bytes.
         const std::size_t second = 2 + 5 + first;
         // NLEN's low byte must be LEN's complement, which confirms the offsets.
         EXPECT_EQ(stream[second + 1] ^ stream[second + 3], 0xFF);
         stream[second + 3] ^= 0x10;
         return Assemble(p.head, stream, {});
       },
       Expect::kRowsThenFailure},
      {"a wrong Adler-32", false,
       [](const Parts& p) {
         Bytes stream = Deflate(p.rows, kDynamic);
         // Only the trailer's last byte changes, so the data inflates whole and just the check
         // fails.
         stream.back() ^= 0x40;
         return Assemble(p.head, stream, {});
       },
       Expect::kRowsThenFailure},
      {"a file cut inside the data", false,
       [](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kDynamic);
         const Bytes file = Assemble(p.head, stream, {stream.size() / 3});
         // Keeps head plus two thirds of the stream's length, which ends the file partway into the
         // second IDAT's data, with no CRC or IEND.
         return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(
                                                       p.head.size() + stream.size() * 2 / 3));
       },
       Expect::kRowsThenFailure},
      {"data chunks that end before the stream", false,
       [](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kDynamic);
         return Assemble(p.head, Bytes(stream.begin(), stream.begin() + stream.size() / 2), {});
       },
       Expect::kRowsThenFailure},
      {"the rest of the stream after another chunk", false,
       [](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kDynamic);
         const std::size_t half = stream.size() / 2;
         Bytes file = Assemble(p.head, Bytes(stream.begin(), stream.begin() + half), {},
                               Chunk("tEXt", Bytes{'a', 0, 'b'}));
         const Bytes rest = Chunk("IDAT", Bytes(stream.begin() + half, stream.end()));
         // file.end() - 12 is where IEND starts, so the order becomes IDAT, tEXt, IDAT, IEND.
         file.insert(file.end() - 12, rest.begin(), rest.end());
         return file;
       },
       Expect::kRowsThenFailure},
      {"interlaced, chunks of one byte", true,
       [&](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kMixed);
         return Assemble(p.head, stream, oneByteChunks(stream));
       },
       Expect::kWhole},
      {"interlaced, cut inside the data", true,
       [](const Parts& p) {
         const Bytes stream = Deflate(p.rows, kDynamic);
         // Half a stream leaves an interlaced picture unfinished, and its rows come only after the
         // last pass.
         return Assemble(p.head, Bytes(stream.begin(), stream.begin() + stream.size() / 2), {});
       },
       Expect::kNothing},
  };
  const Parts plain = Split(WritePng(false));
  const Parts interlaced = Split(WritePng(true));
  // The sound picture's rows: any rows read before a failure must equal these.
  const Read sound = ReadWithLibpng(WritePng(false));
  ASSERT_TRUE(sound.whole);
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Parts& parts = c.interlaced ? interlaced : plain;
    const Bytes file = c.make(parts);
    // libpng's verdict on this very file sets what the plug-in must do.
    const Read expected = ReadWithLibpng(file);
    drive.WriteFile("s.png", file);
    const std::string path = drive.ProgramPath("s.png");
    const Read whole = ReadWhole(path);
    EXPECT_EQ(whole.whole, expected.whole);
    if (c.expect == Expect::kWhole) {
      ASSERT_TRUE(expected.whole);
      EXPECT_TRUE(whole.rows == expected.rows);
    } else {
      ASSERT_FALSE(expected.whole);
    }
    if (c.interlaced) continue;
    const Read rows = ReadRows(path);
    EXPECT_EQ(rows.whole, expected.whole);
    switch (c.expect) {
      case Expect::kWhole:
        EXPECT_TRUE(rows.rows == expected.rows);
        break;
      case Expect::kRowsThenFailure: {
        const Read least = c.atLeastAsFrom ? ReadWithLibpng(c.atLeastAsFrom(parts)) : expected;
        // A floor of no rows would prove nothing.
        ASSERT_GT(least.rows.size(), 0u);
        EXPECT_GE(rows.rows.size(), least.rows.size());
        // Fewer than all rows, since the read must have failed.
        ASSERT_LT(rows.rows.size(), sound.rows.size());
        EXPECT_TRUE(std::equal(rows.rows.begin(), rows.rows.end(), sound.rows.begin()))
            << "only sound rows";
        break;
      }
      case Expect::kNothing:
        EXPECT_TRUE(rows.rows.empty());
        break;
    }
  }
}

}  // namespace
}  // namespace zel
