// Helpers shared by the plug-in tests: placing the test-only plug-ins in a folder, asking them
// what the host did, and writing small picture files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imagein/dib_image.h"
#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel::plugintest {

// Copies the test-only plug-in `name` (fake_<name> in CMake) into `folder` on the drive under
// `fileName` (default: name + ".spi"). Returns the program path of the copy.
std::string PlaceFake(const testkit::TempDrive& drive, std::string_view folder,
                      std::string_view name, std::string_view fileName = {});

// Copies one of our own plug-ins (the built zelpng.spi or zelgif.spi) into `folder`.
std::string PlaceBuiltPlugin(const testkit::TempDrive& drive, std::string_view folder,
                             std::string_view hostPath);

// What a test-only plug-in saw: it is opened a second time, which shares the host's instance.
class FakeProbe {
 public:
  explicit FakeProbe(std::string_view programPath);
  int Calls(const char* entryPoint) const;
  std::intptr_t LastHandle() const;
  unsigned long long LastThread() const;

 private:
  platform::Library library_;
};

unsigned long long ThisThread();

// A 24-bit BMP file of width x height, every pixel (blue, green, red).
std::vector<std::uint8_t> MakeBmp(int width, int height, std::uint8_t blue, std::uint8_t green,
                                  std::uint8_t red);

// A baseline colour JPEG of width x height written with libjpeg (a smooth gradient).
std::vector<std::uint8_t> MakeJpeg(int width, int height);

// Blue, green and red of picture pixel (x, y from the top), through the colour table below
// 16 bits.
struct Bgr {
  std::uint8_t blue, green, red;
  bool operator==(const Bgr&) const = default;
};
Bgr PixelAt(const DibImage& image, int x, int y);

}  // namespace zel::plugintest
