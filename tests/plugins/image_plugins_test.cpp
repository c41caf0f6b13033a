// Our PNG and GIF plug-ins on small files made here with libpng's and giflib's writers, checked
// pixel by pixel against the same libraries' own reading of those files.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagein/loader_dispatch.h"
#include "imagein/plugin_host.h"
#include "imageproc/display_bitmap.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/plugins/png_samples.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using plugintest::Bgr;
using plugintest::EncodePng;
using plugintest::Noise;
using plugintest::PngCase;

// Builds PNG and GIF files in memory with EncodePng and EncodeGif, works out the expected pixels
// from libpng's and giflib's own reading of those files, then loads the files through the host's
// loaders with the two built plug-ins and compares them pixel by pixel. OnWhite blends a reference
// colour over white by its alpha, with rounding: value 0 at alpha 128 gives (0 + 255·127 + 127) /
// 255 = 127, alpha 255 keeps the value, and alpha 0 gives 255. The fixture places and loads both
// plug-ins before each test and unloads them afterwards. Some tests call the plug-ins' exported
// entry points directly to check progress, cancellation and signature checks. Damaged and
// oversized files must come back as decoder failures with an empty image.
std::uint8_t OnWhite(std::uint8_t value, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// ---- PNG ---------------------------------------------------------------------------------

struct ReadState {
  // The buffer being read. It is not owned and must outlive the read. The same state serves both
  // the libpng and the giflib read callbacks.
  const Bytes* bytes;
  // Offset of the next byte to hand out. It only grows.
  std::size_t position;
};

// libpng expects exactly length bytes per call, so a request past the end fails the test instead
// of returning fewer bytes. Each call copies from the current position and advances it.
void ReadFromBytes(png_structp png, png_bytep data, size_t length) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
  ASSERT_LE(s->position + length, s->bytes->size());
  std::memcpy(data, s->bytes->data() + s->position, length);
  s->position += length;
}

// libpng's own reading: 8-bit RGBA, alpha 255 where the picture has none.
std::vector<Bytes> ReferenceRgba(const Bytes& file, int& width, int& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ReadState state{&file, 0};
  png_set_read_fn(png, &state, ReadFromBytes);
  png_read_info(png, info);
  // These transforms bring every PNG kind to 8-bit RGBA. Expand turns palette, low-bit grey and
  // tRNS into full samples, scale_16 reduces 16-bit samples to 8, and add_alpha supplies 0xFF only
  // where no alpha exists.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Interlace handling lets png_read_image run all the Adam7 passes into complete rows.
  // png_read_update_info must follow the transforms so that the row size and dimensions reflect
  // them.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  // This confirms the transforms reduced this kind to 4 bytes per pixel before rows are sized on
  // that assumption.
  EXPECT_EQ(png_get_rowbytes(png, info), static_cast<std::size_t>(width) * 4);
  // The rows own the pixel memory. The pointers only index into it, so the rows must not be
  // resized while libpng writes.
  std::vector<Bytes> rows(height, Bytes(static_cast<std::size_t>(width) * 4));
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_read_image(png, pointers.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return rows;
}

// Each test starts with exactly the PNG and GIF plug-ins loaded from the drive's plugins folder.
// ASSERT in SetUp ends the test if either fails to load.
class ImagePluginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugintest::PlaceBuiltPlugin(drive, "plugins", PNG_PLUGIN_PATH);
    plugintest::PlaceBuiltPlugin(drive, "plugins", GIF_PLUGIN_PATH);
    ASSERT_EQ(vupGRPLoadSusiePlagin(drive.ProgramPath("plugins")), 1);
    ASSERT_EQ(PluginCount(), 2u);
  }
  // Unloading here keeps the host's plug-in table from carrying over into the next test.
  void TearDown() override { UnloadPlugins(); }

  // Writes bytes under a drive-relative name and returns the path the loaders take. Reusing a name
  // overwrites the earlier file.
  std::string Write(std::string_view name, const Bytes& bytes) {
    drive.WriteFile(name, bytes);
    return drive.ProgramPath(name);
  }

  testkit::TempDrive drive{'C'};
};

TEST_F(ImagePluginsTest, PngPicturesMatchLibpngsOwnReading) {
  // Every PNG kind is drawn at 13 x 9. The decoded bit depth it must yield comes from the case's
  // outBits.
  for (const PngCase& c : plugintest::EveryPngKind()) {
    SCOPED_TRACE(c.name);
    const Bytes file = EncodePng(c, 13, 9);
    int width = 0, height = 0;
    const std::vector<Bytes> reference = ReferenceRgba(file, width, height);
    const std::string path = Write("picture.png", file);

    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.AbsHeight(), static_cast<std::uint32_t>(height));
    EXPECT_EQ(image.Info().biBitCount, c.outBits);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The reference row holds RGBA, four bytes per pixel, while Bgr is blue, green, red. So
        // p[2] comes first. A pixel {200, 100, 0, 0} is fully transparent and must come out as
        // white {255, 255, 255}.
        const std::uint8_t* p = &reference[y][x * 4];
        const Bgr expected{OnWhite(p[2], p[3]), OnWhite(p[1], p[3]), OnWhite(p[0], p[3])};
        // Every mismatch is counted, but only the first three are reported (++wrong is 1 to 3), so
        // a wholly wrong picture gives three messages. The check after the loop still fails on the
        // total.
        if (plugintest::PixelAt(image, x, y) != expected && ++wrong < 4) {
          ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0);

    // The info path must agree with the decode on size and bit depth. A return of 1 means the
    // record was filled.
    PictureInfoRecord record;
    ASSERT_EQ(ReadPictureInfo(path, record), 1);
    EXPECT_EQ(record.width, width);
    EXPECT_EQ(record.height, height);
    EXPECT_EQ(record.bitDepth, c.outBits);
  }
}

// The preview is asked for with a limit of 10, yet it must be the full 30 x 20 picture.
TEST_F(ImagePluginsTest, PngPreviewIsTheWholePicture) {
  const std::string path =
      Write("picture.png", EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24}, 30, 20));
  DibImage image;
  ASSERT_EQ(LoadDibPreview(path, nullptr, 0, image, 10), LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 30);
  EXPECT_EQ(image.AbsHeight(), 20u);
}

// A PNG under a .jpg name must reach the PNG plug-in in all four paths: whole decode, preview,
// preview bitmap and info.
TEST_F(ImagePluginsTest, APngNamedAsAJpegIsReadByThePlugInInEveryPath) {
  const std::string path =
      Write("photo.jpg", EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24}, 30, 20));
  DibImage image;
  // Read whole, as a PNG: the JPEG reader had no say in it.
  ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 30);
  ASSERT_EQ(LoadDibPreview(path, nullptr, 0, image, 10), LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 30);
  EXPECT_EQ(LoadPreviewBitmap(path, nullptr, 0, 300).Width(), 30);
  PictureInfoRecord record;
  ASSERT_EQ(ReadPictureInfo(path, record), 1);
  EXPECT_EQ(record.height, 20);
}

TEST_F(ImagePluginsTest, DamagedPngsAreRefusedCleanly) {
  const Bytes good = EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24}, 40, 30);
  // The first half of a valid file, so the image data ends part way through.
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes corrupt = good;
  corrupt[good.size() / 2] ^= 0x5A;  // inside the image data: its checksum no longer matches
  Bytes hugeHeader = good;
  // Width 0x7FFFFFFF with a fixed checksum is refused before anything is allocated.
  hugeHeader[16] = 0x7F;
  hugeHeader[17] = hugeHeader[18] = hugeHeader[19] = 0xFF;
  // The CRC covers the chunk type and data, 4 + 13 = 17 bytes from byte 12. Recomputing it means
  // the file passes its own integrity check, and only the size can be the reason for refusal.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &hugeHeader[12], 17));
  // Stored big-endian: i = 0 shifts by 24 and puts the highest byte at 29.
  for (int i = 0; i < 4; ++i) hugeHeader[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  // The plug-in took each file up, so the reason is its failure, not "not a picture".
  const struct {
    const char* what;
    // A reference to the local buffers above, which outlive the loop.
    const Bytes& bytes;
    LoadResult result;
  } cases[] = {{"truncated", truncated, LoadResult::kDecoderFailure},
               {"corrupt", corrupt, LoadResult::kDecoderFailure},
               {"huge header", hugeHeader, LoadResult::kDecoderFailure}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("damaged.png", c.bytes);
    DibImage image;
    EXPECT_EQ(LoadDibFile(path, nullptr, 0, image), c.result);
    // A failed load must leave no partial picture behind. The preview path must report the same
    // reason.
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(LoadDibPreview(path, nullptr, 0, image, 100), c.result);
  }
}

// ---- The plug-ins called directly ---------------------------------------------------------

struct DirectPlugin {
  // Opens a built plug-in by converting its host path to a program path. It looks up the two
  // exports by name, so tests can call them without the host's table.
  explicit DirectPlugin(const char* hostPath)
      : library(platform::Library::Open(*platform::ProgramPathOf(hostPath))) {
    isSupported = reinterpret_cast<ZelSpiIsSupportedFn>(library.Symbol("IsSupported"));
    getPicture = reinterpret_cast<ZelSpiGetPictureFn>(library.Symbol("GetPicture"));
  }
  platform::Library library;
  ZelSpiIsSupportedFn isSupported = nullptr;
  ZelSpiGetPictureFn getPicture = nullptr;
};

// Progress state lives in globals because the callback's only context is userData. Each use must
// reset both values before calling a plug-in.
std::vector<std::pair<int, int>> progressCalls;
int stopAfter = -1;
int RecordProgress(int current, int total, std::intptr_t userData) {
  EXPECT_EQ(userData, 77);
  progressCalls.emplace_back(current, total);
  // Returns 1, meaning stop, once more than stopAfter calls are recorded. Stop 0 stops at the
  // first call, stop 2 at the third, and -1 never stops.
  return stopAfter >= 0 && static_cast<int>(progressCalls.size()) > stopAfter ? 1 : 0;
}

// Declared here because the GIF encoders are defined in the GIF section below.
Bytes EncodeGif(int width, int height, bool interlaced);

TEST_F(ImagePluginsTest, PluginsReportProgressAndStopOnRequest) {
  const Bytes png = EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, true, false, 24}, 16, 300);
  const Bytes gif = EncodeGif(16, 300, true);
  struct Case {
    const char* name;
    const char* plugin;
    const Bytes* bytes;
  } cases[] = {{"png", PNG_PLUGIN_PATH, &png}, {"gif", GIF_PLUGIN_PATH, &gif}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectPlugin plugin(c.plugin);
    ASSERT_NE(plugin.getPicture, nullptr);
    // The whole file is handed over in memory, with its byte count as the size.
    auto* source = reinterpret_cast<const char*>(c.bytes->data());
    const auto size = static_cast<std::intptr_t>(c.bytes->size());

    progressCalls.clear();
    stopAfter = -1;
    void* header = nullptr;
    void* pixels = nullptr;
    ASSERT_EQ(
        plugin.getPicture(source, size, ZEL_SPI_INPUT_MEMORY, &header, &pixels, RecordProgress, 77),
        0);
    // On success the plug-in hands back two blocks that the caller releases with std::free.
    std::free(header);
    std::free(pixels);
    ASSERT_GE(progressCalls.size(), 3u);
    // Progress must start at (0, total), end at (total, total), and strictly increase in between.
    const int total = progressCalls.front().second;
    EXPECT_EQ(progressCalls.front().first, 0);
    EXPECT_EQ(progressCalls.back(), std::make_pair(total, total));
    for (std::size_t i = 1; i < progressCalls.size(); ++i) {
      EXPECT_GT(progressCalls[i].first, progressCalls[i - 1].first);
    }

    for (int stop : {0, 2}) {
      progressCalls.clear();
      stopAfter = stop;
      // Non-null markers, so the test can see that a cancelled call sets both outputs to null.
      header = pixels = reinterpret_cast<void*>(1);
      EXPECT_EQ(plugin.getPicture(source, size, ZEL_SPI_INPUT_MEMORY, &header, &pixels,
                                  RecordProgress, 77),
                ZEL_SPI_CANCELLED);
      EXPECT_EQ(header, nullptr);
      EXPECT_EQ(pixels, nullptr);
      // The plug-in must stop at the first nonzero answer. With stop 2, calls one to three are
      // recorded, the third returns 1, and no fourth follows.
      EXPECT_EQ(progressCalls.size(), static_cast<std::size_t>(stop + 1));
    }
  }
}

TEST_F(ImagePluginsTest, EachPluginAcceptsOnlyItsOwnSignature) {
  // Each file's extension names a different format than its content. The two-byte file is shorter
  // than any signature check needs.
  const std::string png =
      Write("a.gif", EncodePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 24}, 4, 4));
  const std::string gif = Write("b.png", EncodeGif(4, 4, false));
  const std::string jpeg = Write("c.png", plugintest::MakeJpeg(8, 8));
  const std::string shortFile = Write("d.png", {0x89, 'P'});
  DirectPlugin pngPlugin(PNG_PLUGIN_PATH), gifPlugin(GIF_PLUGIN_PATH);
  // The plug-ins are called directly, not through the host, so they take host paths.
  const auto host = [&](const std::string& path) { return *platform::HostPathOf(path); };
  EXPECT_TRUE(pngPlugin.isSupported(host(png).c_str(), -1));
  EXPECT_FALSE(pngPlugin.isSupported(host(gif).c_str(), -1));
  EXPECT_FALSE(pngPlugin.isSupported(host(jpeg).c_str(), -1));
  EXPECT_FALSE(pngPlugin.isSupported(host(shortFile).c_str(), -1));
  EXPECT_TRUE(gifPlugin.isSupported(host(gif).c_str(), -1));
  EXPECT_FALSE(gifPlugin.isSupported(host(png).c_str(), -1));
  EXPECT_FALSE(gifPlugin.isSupported(host(jpeg).c_str(), -1));

  // Read by content whatever the extension says.
  DibImage image;
  // Through the host, the PNG named .gif and the GIF named .png still load by content.
  EXPECT_EQ(LoadDibFile(png, nullptr, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(LoadDibFile(gif, nullptr, 0, image), LoadResult::kLoaded);
  // Neither plug-in takes the JPEG; its first bytes then send it to the JPEG reader.
  ASSERT_EQ(LoadDibFile(jpeg, nullptr, 0, image), LoadResult::kLoaded);
  EXPECT_EQ(image.Width(), 8);
}

// ---- GIF ---------------------------------------------------------------------------------

struct GifFrame {
  // Frame geometry in screen pixels.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int localColors = 0;  // 0: the frame uses the global map
  // Index drawn as transparent, or -1 for a frame with no graphics control block.
  int transparent = -1;
};

struct GifCase {
  const char* name;
  int screenWidth, screenHeight;
  int globalColors;  // 0: no global map
  // Palette index used to fill the screen outside the frame when there is no transparency.
  int background;
  std::vector<GifFrame> frames;
};

// giflib output callback. It appends everything giflib writes to the Bytes in UserData, and
// returning length reports the write as complete.
int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Entries come from the shared Noise, so each call continues the same sequence. giflib builds maps
// only for power-of-two counts; the cases use 4, 16 and 256.
ColorMapObject* MakeMap(int colors, Noise& noise) {
  std::vector<GifColorType> entries(colors);
  for (GifColorType& e : entries) e = {noise.Next(), noise.Next(), noise.Next()};
  return GifMakeMapObject(colors, entries.data());
}

// Writes the screen descriptor, then for each frame an optional control block, the image
// descriptor and its rows, in that order.
Bytes EncodeGif(const GifCase& c) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
  // Selects GIF89a, which graphics control extensions need.
  EGifSetGifVersion(gif, true);
  // The seed depends only on the screen size, so the same case gives the same bytes; 13 x 7 seeds
  // 13·31 + 7 = 410.
  Noise noise(static_cast<std::uint32_t>(c.screenWidth * 31 + c.screenHeight));
  ColorMapObject* global = c.globalColors ? MakeMap(c.globalColors, noise) : nullptr;
  EGifPutScreenDesc(gif, c.screenWidth, c.screenHeight, 8, c.background, global);
  for (const GifFrame& f : c.frames) {
    if (f.transparent >= 0) {
      GraphicsControlBlock control{};
      control.TransparentColor = f.transparent;
      GifByteType extension[4];
      // A graphics control block always encodes to 4 bytes, which matches the buffer.
      const std::size_t length = EGifGCBToExtension(&control, extension);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    }
    ColorMapObject* local = f.localColors ? MakeMap(f.localColors, noise) : nullptr;
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
    // Pixels are random indices taken modulo the map this frame uses, so each one has a colour: 0
    // to 15 for a 16-entry map.
    const int colors = f.localColors ? f.localColors : c.globalColors;
    std::vector<Bytes> rows(f.height, Bytes(f.width));
    for (Bytes& row : rows) {
      for (std::uint8_t& p : row) p = static_cast<std::uint8_t>(noise.Next() % colors);
    }
    // EGifPutLine writes rows in the order given, so interlaced frames must be fed in pass order:
    // every 8th row from 0, every 8th from 4, every 4th from 2, then the odd rows. A height of 5
    // gives 0, 4, 2, 1, 3.
    if (f.interlaced) {
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < f.height; y += step[pass]) {
          EGifPutLine(gif, rows[y].data(), f.width);
        }
      }
    } else {
      for (Bytes& row : rows) EGifPutLine(gif, row.data(), f.width);
    }
    GifFreeMapObject(local);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

// One full-screen frame with a 16-colour global map, background 0 and no transparency.
Bytes EncodeGif(int width, int height, bool interlaced) {
  GifCase c{"plain", width, height, 16, 0, {}};
  c.frames.push_back({0, 0, width, height, interlaced, 0, -1});
  return EncodeGif(c);
}

// Hands out at most what remains, so a truncated file shows giflib a short read at its end instead
// of a read past the buffer.
int ReadGifBytes(GifFileType* gif, GifByteType* data, int length) {
  auto* state = static_cast<ReadState*>(gif->UserData);
  const std::size_t take =
      std::min(static_cast<std::size_t>(length), state->bytes->size() - state->position);
  std::memcpy(data, state->bytes->data() + state->position, take);
  state->position += take;
  return static_cast<int>(take);
}

// giflib's own reading of the first frame, put on the canvas as the plug-in promises: the frame at
// its place on the logical screen, the rest the transparent index (else the background index),
// and the transparent index white.
std::vector<std::vector<Bgr>> ReferenceGif(const Bytes& file) {
  ReadState state{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&state, ReadGifBytes, &error);
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  const SavedImage& frame = gif->SavedImages[0];
  const GifImageDesc& d = frame.ImageDesc;
  GraphicsControlBlock control{};
  // Preset, so a frame without a control block counts as having no transparent index.
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif, 0, &control);
  // A local map takes precedence over the global one.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  // In the "local map, small frame, transparent" case, the transparent index 1 fills the screen
  // instead of the background 2, so all pixels outside the frame come out white.
  const int fill = control.TransparentColor >= 0 ? control.TransparentColor : gif->SBackGroundColor;
  std::vector<std::vector<Bgr>> canvas(gif->SHeight, std::vector<Bgr>(gif->SWidth));
  for (int y = 0; y < gif->SHeight; ++y) {
    for (int x = 0; x < gif->SWidth; ++x) {
      const bool inside = x >= d.Left && x < d.Left + d.Width && y >= d.Top && y < d.Top + d.Height;
      // RasterBits is row-major within the frame, so the screen position is shifted by the frame's
      // origin.
      const int index = inside ? frame.RasterBits[(y - d.Top) * d.Width + (x - d.Left)] : fill;
      if (index == control.TransparentColor) {
        canvas[y][x] = {255, 255, 255};
      } else {
        const GifColorType& color = map->Colors[index];
        canvas[y][x] = {color.Blue, color.Green, color.Red};
      }
    }
  }
  DGifCloseFile(gif, &error);
  return canvas;
}

TEST_F(ImagePluginsTest, GifFirstFramesMatchGiflibsOwnReading) {
  // "two frames" checks that the second frame is ignored. Only the first frame is drawn by the
  // reference and the plug-in.
  const GifCase cases[] = {
      {"plain", 13, 7, 16, 0, {{0, 0, 13, 7, false, 0, -1}}},
      {"interlaced", 13, 19, 256, 0, {{0, 0, 13, 19, true, 0, -1}}},
      {"transparent", 9, 5, 16, 0, {{0, 0, 9, 5, false, 0, 3}}},
      {"local map, small frame, transparent", 20, 10, 16, 2, {{5, 3, 8, 5, false, 4, 1}}},
      {"small frame on the background", 20, 10, 16, 2, {{5, 3, 8, 5, true, 0, -1}}},
      {"two frames", 6, 4, 16, 0, {{0, 0, 6, 4, false, 0, -1}, {1, 1, 3, 2, false, 4, 0}}},
  };
  for (const GifCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = EncodeGif(c);
    const auto expected = ReferenceGif(file);
    const std::string path = Write("picture.gif", file);
    DibImage image;
    ASSERT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kLoaded);
    ASSERT_EQ(image.Width(), c.screenWidth);
    ASSERT_EQ(image.AbsHeight(), static_cast<std::uint32_t>(c.screenHeight));
    // Every GIF is delivered as an 8-bit picture, whatever the size of its colour map.
    EXPECT_EQ(image.Info().biBitCount, 8);
    int wrong = 0;
    for (int y = 0; y < c.screenHeight; ++y) {
      for (int x = 0; x < c.screenWidth; ++x) {
        if (plugintest::PixelAt(image, x, y) != expected[y][x] && ++wrong < 4) {
          ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    PictureInfoRecord record;
    ASSERT_EQ(ReadPictureInfo(path, record), 1);
    EXPECT_EQ(record.width, c.screenWidth);
    EXPECT_EQ(record.height, c.screenHeight);
  }
}

TEST_F(ImagePluginsTest, DamagedGifsAreRefusedCleanly) {
  const Bytes good = EncodeGif(30, 20, false);
  // The first half of a valid GIF, and a file with a screen descriptor but no frame. Both must be
  // refused with an empty image.
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  GifCase noFrame{"no frame", 4, 4, 16, 0, {}};
  const Bytes empty = EncodeGif(noFrame);
  for (const Bytes* bytes : {static_cast<const Bytes*>(&truncated), &empty}) {
    const std::string path = Write("damaged.gif", *bytes);
    DibImage image;
    EXPECT_EQ(LoadDibFile(path, nullptr, 0, image), LoadResult::kDecoderFailure);
    EXPECT_TRUE(image.IsEmpty());
  }
}

// A picture is bounded by what the file holds. A 35-byte GIF whose screen is 16000 x 16000 (within
// the pixel limit) or 18000 x 18000 once cost 1 GB or more: the screen is not believed, and the one
// pixel the file holds is the picture. A frame declaring more pixels than its data could stand for
// is refused before it is allocated. A small frame on a screen the file could paint stays on it.
TEST_F(ImagePluginsTest, AGifPictureIsBoundedByWhatTheFileHolds) {
  // Builds a 35-byte GIF. The screen's and the frame's width and height are each written as
  // little-endian 16-bit values split by lo and hi.
  const auto gif = [](std::uint16_t screen, std::uint16_t frame) {
    const auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
    return Bytes{'G',       'I',       'F',      '8',       '9',       'a',  lo(screen),
                 hi(screen), lo(screen), hi(screen), 0x00,     0x00,      0x00, 0x2C,
                 0,         0,         0,        0,         lo(frame), hi(frame), lo(frame),
                 hi(frame), 0x00,      0x02,     0x02,      0x44,      0x01, 0x00,
                 0x3B,      0,         0,        0,         0,         0,    0};
  };
  const struct {
    const char* what;
    Bytes bytes;
    LoadResult result;
    // Zero when no picture is expected.
    std::int32_t width;  // of the picture delivered
  } cases[] = {
      {"one pixel on 16000 x 16000", gif(16000, 1), LoadResult::kLoaded, 1},
      {"one pixel on 18000 x 18000", gif(18000, 1), LoadResult::kLoaded, 1},
      {"a frame of 16000 x 16000", gif(16000, 16000), LoadResult::kDecoderFailure, 0},
      {"one pixel on 20 x 20", gif(20, 1), LoadResult::kLoaded, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.bytes.size(), 35u);
    const std::string path = Write("bomb.gif", c.bytes);
    DibImage image;
    EXPECT_EQ(LoadDibFile(path, nullptr, 0, image), c.result);
    // An empty image counts as width 0, so the refused case compares as 0.
    EXPECT_EQ(image.IsEmpty() ? 0 : image.Width(), c.width);
    EXPECT_EQ(LoadDibPreview(path, nullptr, 0, image, 100), c.result);
    PictureInfoRecord record;
    // The info path succeeds exactly when a picture is delivered, and then reports the same width.
    EXPECT_EQ(ReadPictureInfo(path, record), c.width > 0 ? 1 : 0);
    if (c.width > 0) {
      EXPECT_EQ(record.width, c.width);
    }
  }
}

}  // namespace
}  // namespace zel
