// Writes an album of photo-sized JPEG pictures for the whole-job benchmark:
//
//   make-bench-album HOST_FOLDER COUNT WIDTH HEIGHT
//
// The pictures are smooth colour fields with fine noise, so that they compress like photographs
// rather than like flat test patterns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>

#include "album/zel_document.h"
#include "imagein/dib_image.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make-bench-album HOST_FOLDER COUNT WIDTH HEIGHT\n";
    return 2;
  }
  // ProgramPathOf yields nothing for a folder it cannot convert; that case is refused below
  // together with counts or sizes below 1.
  const auto folderPath = zel::platform::ProgramPathOf(argv[1]);
  const int count = std::stoi(argv[2]);
  const int width = std::stoi(argv[3]);
  const int height = std::stoi(argv[4]);
  if (!folderPath || count < 1 || width < 1 || height < 1) {
    std::cerr << "make-bench-album: bad arguments\n";
    return 2;
  }
  std::string folder = *folderPath;
  // Picture names are appended straight after the folder, so it needs its trailing separator, e.g.
  // "…\photo1.jpg".
  zel::platform::EnsureTrailingSeparator(folder);
  // A fixed seed gives the same pictures on every run with the same arguments.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> noise(-6, 6);

  zel::ZelPictureDocument album;
  album.SetTitle("Benchmark");
  for (int i = 0; i < count; ++i) {
    zel::DibImage image = zel::MakeDib(width, -height, 24, 0);
    if (image.IsEmpty()) return 1;
    // Each picture's fields are shifted by 0.7 per index, e.g. picture 3 (i = 2) has phase 1.4, so
    // no two pictures are alike.
    const double phase = i * 0.7;
    for (int y = 0; y < height; ++y) {
      std::uint8_t* line = image.LineFromTop(y);
      for (int x = 0; x < width; ++x) {
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        // Centred on 128 with amplitudes 100, 90 and 80, the fields stay within 28 to 228; noise
        // of ±6 keeps them in 22 to 234.
        const double field[3] = {128 + 100 * std::sin(6 * u + phase) * std::cos(4 * v),
                                 128 + 90 * std::sin(9 * v - phase + 3 * u),
                                 128 + 80 * std::cos(5 * (u + v) + phase)};
        for (int c = 0; c < 3; ++c) {
          line[3 * x + c] =
              static_cast<std::uint8_t>(std::clamp(field[c] + noise(random), 0.0, 255.0));
        }
      }
    }
    const std::string path = folder + "photo" + std::to_string(i + 1) + ".jpg";
    // A picture that cannot be written, or cannot be added to the album, stops the run with exit
    // code 1.
    if (zel::WritePictureFile(zel::OutputFormat::kJpeg, path, nullptr, 0, image, {90, 0}) !=
            zel::WriteResult::kWritten ||
        album.AddItem(path) == zel::ZelDocument::kNoItem) {
      std::cerr << "make-bench-album: " << path << " could not be written\n";
      return 1;
    }
  }
  // The album goes beside its pictures, and the exit code is 0 only when saving reports kDone.
  return album.Save(folder + "bench.zel") == zel::AlbumResult::kDone ? 0 : 1;
}
