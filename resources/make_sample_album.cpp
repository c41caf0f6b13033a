// Makes the bundled sample album: four small pictures drawn here (JPEG, BMP, PMP and PNG), each
// with an arrow that points to the picture's top so that turning is visible, and a Zel album that
// lists them with several TransformCodes, a caption, and a cover that is not the first item.
//
//   make-sample-album HOST_FOLDER
//
// The files are kept in resources/sample/; run this again only to change them.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"

namespace {

using zel::DibImage;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr zel::OutputFormat kJpeg = zel::OutputFormat::kJpeg;
constexpr zel::JpegWriteOptions kQuality{85, 0};

struct Rgb {
  double r, g, b;
};

// A sky-to-ground gradient in the scene's colours, a sun, and a white arrow pointing up.
DibImage DrawScene(Rgb sky, Rgb ground, Rgb sun) {
  DibImage image = zel::MakeDib(kWidth, -kHeight, 24, 0);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* line = image.LineFromTop(y);
    for (int x = 0; x < kWidth; ++x) {
      const double t = static_cast<double>(y) / (kHeight - 1);
      Rgb c = y < kHeight * 2 / 3
                  ? Rgb{sky.r * (1 - t) + 255 * t * 0.4, sky.g * (1 - t) + 255 * t * 0.4,
                        sky.b * (1 - t) + 255 * t * 0.4}
                  : ground;
      if (std::hypot(x - 120.0, y - 30.0) < 16) c = sun;
      // The arrow: a triangle with its tip at the top and a shaft below it.
      const bool head = y >= 15 && y < 45 && std::abs(x - 50) <= (y - 15) * 2 / 3;
      const bool shaft = y >= 45 && y < 95 && std::abs(x - 50) <= 5;
      if (head || shaft) c = {255, 255, 255};
      line[3 * x] = static_cast<std::uint8_t>(c.b);
      line[3 * x + 1] = static_cast<std::uint8_t>(c.g);
      line[3 * x + 2] = static_cast<std::uint8_t>(c.r);
    }
  }
  return image;
}

bool WritePng(const std::string& hostPath, const DibImage& image) {
  std::FILE* file = std::fopen(hostPath.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(kWidth * 3);
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* line = image.LineFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        row[3 * x] = line[3 * x + 2];
        row[3 * x + 1] = line[3 * x + 1];
        row[3 * x + 2] = line[3 * x];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

// A PMP file: the 21-byte head (signature 16, the stream's offset big-endian in bytes 8 to 11),
// some room, then the JPEG stream.
bool WritePmp(const std::string& folder, const std::string& name, const DibImage& image) {
  const std::string jpegPath = folder + "pmp-stream.tmp";
  if (zel::WritePictureFile(kJpeg, jpegPath, nullptr, 0, image, kQuality) !=
      zel::WriteResult::kWritten) {
    return false;
  }
  const auto stream = zel::platform::ReadWholeFile(jpegPath, 1 << 24);
  if (!zel::platform::DeleteFile(jpegPath) || !stream) return false;
  constexpr std::uint32_t kOffset = 64;
  std::vector<std::uint8_t> bytes(kOffset, 0);
  bytes[0] = 16;
  bytes[8] = 0;
  bytes[9] = 0;
  bytes[10] = 0;
  bytes[11] = kOffset;
  bytes.insert(bytes.end(), stream->begin(), stream->end());
  zel::platform::File file =
      zel::platform::File::Open(folder + name, zel::platform::OpenMode::Create);
  return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample-album HOST_FOLDER\n";
    return 2;
  }
  const auto folderPath = zel::platform::ProgramPathOf(argv[1]);
  if (!folderPath) {
    std::cerr << "make-sample-album: " << argv[1] << " is on no mapped drive\n";
    return 1;
  }
  std::string folder = *folderPath;
  zel::platform::EnsureTrailingSeparator(folder);

  const DibImage harbour = DrawScene({40, 90, 200}, {30, 60, 120}, {255, 230, 120});
  const DibImage tower = DrawScene({120, 160, 230}, {90, 90, 90}, {255, 255, 200});
  const DibImage garden = DrawScene({150, 200, 255}, {40, 140, 50}, {255, 200, 0});
  const DibImage sunset = DrawScene({230, 110, 60}, {60, 40, 60}, {255, 240, 180});
  if (zel::WritePictureFile(kJpeg, folder + "harbour.jpg", nullptr, 0, harbour, kQuality) !=
          zel::WriteResult::kWritten ||
      zel::WritePictureFile(zel::OutputFormat::kBmp, folder + "tower.bmp", nullptr, 0, tower) !=
          zel::WriteResult::kWritten ||
      !WritePmp(folder, "garden.pmp", garden) ||
      !WritePng(std::string(argv[1]) + "/sunset.png", sunset)) {
    std::cerr << "make-sample-album: a picture could not be written\n";
    return 1;
  }

  struct Item {
    const char* name;
    int transform;
    const char* captionUtf8;
  } items[] = {
      {"harbour.jpg", 0, "港の朝"},
      {"tower.bmp", 1, ""},   // turned clockwise
      {"garden.pmp", 3, ""},  // turned anticlockwise
      {"sunset.png", 5, ""},  // mirrored
  };
  zel::ZelPictureDocument album;
  album.SetTitle(zel::platform::Utf8ToCp932Lossy("サンプルアルバム"));
  for (const Item& item : items) {
    const std::uint32_t index = album.AddItem(folder + item.name);
    if (index == zel::ZelDocument::kNoItem ||
        !album.SetItemCaption(index, zel::platform::Utf8ToCp932Lossy(item.captionUtf8)) ||
        !album.Fields().transformCode->SetInt(*album.ItemRecord(index), item.transform)) {
      std::cerr << "make-sample-album: the album could not be made\n";
      return 1;
    }
  }
  album.SetCoverIndex(1);
  if (album.Save(folder + "sample.zel") != zel::AlbumResult::kDone) {
    std::cerr << "make-sample-album: the album could not be written\n";
    return 1;
  }
  std::cout << "sample album written to " << argv[1] << "\n";
  return 0;
}
