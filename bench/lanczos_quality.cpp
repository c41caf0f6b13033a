// How close a downscale comes to the ideal one, for bench/lanczos_quality.sh:
//
//   lanczos-quality make FOLDER
//       writes the test pictures, each as NAME.bmp and NAME.ppm (the same pixels): "zoneplate",
//       circles whose frequency grows to the picture's Nyquist limit at its inscribed circle;
//       "photo", smooth colour fields with fine noise as bench/make_bench_album.cpp makes them;
//       "detail", soft-edged discs over a gradient with fine stripes at several angles.
//   lanczos-quality score SOURCE OUTPUT [--zoneplate]
//       prints "PSNR SSIM" of OUTPUT (.bmp or .ppm) against the reference reduction of SOURCE to
//       OUTPUT's size, and with --zoneplate the aliasing of the zone plate as a third number.
//
// The reference is a windowed sinc of eight lobes (Lanczos-8) in double precision, its support
// widened by the reduction like the tools' own kernels, edge pixels repeated, pixel centres at
// (i + 0.5) * scale - 0.5: close to the ideal low-pass filter, and the same for every tool.
// SSIM is the usual one (11 x 11 Gaussian window, sigma 1.5), averaged over the three channels.
// The aliasing is the RMS distance from mid-grey of the output pixels where the zone plate's
// frequency is above the output's Nyquist limit: an ideal reduction leaves them all mid-grey, and
// every step of grey left there is a ring that is not in the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "imagein/dib_image.h"
#include "imagein/loader_dispatch.h"
#include "imageout/picture_writer.h"
#include "platform/host.h"

namespace {

constexpr int kWidth = 2400, kHeight = 1800;

// Blue, green, red per pixel, lines from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<double> values;
  double& At(int x, int y, int c) {
    return values[(static_cast<std::size_t>(y) * width + x) * 3 + c];
  }
  const double& At(int x, int y, int c) const {
    return values[(static_cast<std::size_t>(y) * width + x) * 3 + c];
  }
};

Picture Blank(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.values.assign(static_cast<std::size_t>(width) * height * 3, 0.0);
  return p;
}

std::uint8_t Byte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

bool WritePpm(const Picture& p, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << p.width << " " << p.height << "\n255\n";
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      for (int c = 2; c >= 0; --c) out.put(static_cast<char>(Byte(p.At(x, y, c))));
    }
  }
  return static_cast<bool>(out);
}

bool WriteBmp(const Picture& p, const std::string& hostPath) {
  zel::DibImage image = zel::MakeDib(p.width, -p.height, 24, 0);
  const auto path = zel::platform::ProgramPathOf(hostPath);
  if (image.IsEmpty() || !path) return false;
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* line = image.LineFromTop(static_cast<std::uint32_t>(y));
    for (int x = 0; x < p.width; ++x) {
      for (int c = 0; c < 3; ++c) line[3 * x + c] = Byte(p.At(x, y, c));
    }
  }
  return zel::WritePictureFile(zel::OutputFormat::kBmp, *path, nullptr, 0, image) ==
         zel::WriteResult::kWritten;
}

// The next word of a PPM header, past white space and comments (libvips writes one).
std::string HeaderWord(std::istream& in) {
  std::string word;
  while (in >> word && word[0] == '#') {
    std::string comment;
    std::getline(in, comment);
  }
  return word;
}

std::optional<Picture> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string magic = HeaderWord(in);
  const int width = std::atoi(HeaderWord(in).c_str());
  const int height = std::atoi(HeaderWord(in).c_str());
  const int maxValue = std::atoi(HeaderWord(in).c_str());
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || width < 1 || height < 1 || width > 1 << 15 ||
      height > 1 << 15) {
    return std::nullopt;
  }
  Picture p = Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 2; c >= 0; --c) p.At(x, y, c) = static_cast<std::uint8_t>(in.get());
    }
  }
  if (!in) return std::nullopt;
  return p;
}

std::optional<Picture> ReadPicture(const std::string& path) {
  if (path.ends_with(".ppm")) return ReadPpm(path);
  const auto programPath = zel::platform::ProgramPathOf(path);
  zel::DibImage image;
  if (!programPath || !zel::IsLoaded(zel::LoadDibFile(*programPath, nullptr, 0, image)) ||
      image.Info().biBitCount != 24) {
    return std::nullopt;
  }
  Picture p = Blank(image.Width(), static_cast<int>(image.AbsHeight()));
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* line = image.LineFromTop(static_cast<std::uint32_t>(y));
    for (int x = 0; x < p.width; ++x) {
      for (int c = 0; c < 3; ++c) p.At(x, y, c) = line[3 * x + c];
    }
  }
  return p;
}

// ---- The test pictures ----

// Frequency k * r cycles per pixel at radius r: the Nyquist limit, 0.5, at the inscribed circle.
double ZonePlateK() { return 0.5 / (kHeight / 2.0); }

Picture ZonePlate() {
  Picture p = Blank(kWidth, kHeight);
  const double k = ZonePlateK();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x + 0.5 - kWidth / 2.0, dy = y + 0.5 - kHeight / 2.0;
      const double v = 127.5 + 127.5 * std::cos(std::numbers::pi * k * (dx * dx + dy * dy));
      for (int c = 0; c < 3; ++c) p.At(x, y, c) = v;
    }
  }
  return p;
}

Picture Photo() {
  Picture p = Blank(kWidth, kHeight);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = static_cast<double>(x) / kWidth, v = static_cast<double>(y) / kHeight;
      const double field[3] = {128 + 100 * std::sin(6 * u) * std::cos(4 * v),
                               128 + 90 * std::sin(9 * v + 3 * u),
                               128 + 80 * std::cos(5 * (u + v))};
      for (int c = 0; c < 3; ++c) p.At(x, y, c) = std::clamp(field[c] + noise(random), 0.0, 255.0);
    }
  }
  return p;
}

Picture Detail() {
  Picture p = Blank(kWidth, kHeight);
  std::mt19937 random(777);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) p.At(x, y, c) = 60 + 120.0 * x / kWidth + 30.0 * c * y / kHeight;
    }
  }
  // Discs with edges of about one pixel, by 4 x 4 samples per pixel.
  for (int n = 0; n < 400; ++n) {
    const double cx = unit(random) * kWidth, cy = unit(random) * kHeight;
    const double radius = 4 + 60 * unit(random) * unit(random);
    const double colour[3] = {255 * unit(random), 255 * unit(random), 255 * unit(random)};
    for (int y = std::max(0, static_cast<int>(cy - radius - 1));
         y < std::min(kHeight, static_cast<int>(cy + radius + 2)); ++y) {
      for (int x = std::max(0, static_cast<int>(cx - radius - 1));
           x < std::min(kWidth, static_cast<int>(cx + radius + 2)); ++x) {
        int inside = 0;
        for (int s = 0; s < 16; ++s) {
          const double sx = x + (s % 4 + 0.5) / 4 - cx, sy = y + (s / 4 + 0.5) / 4 - cy;
          inside += sx * sx + sy * sy < radius * radius;
        }
        for (int c = 0; c < 3; ++c) {
          p.At(x, y, c) += (colour[c] - p.At(x, y, c)) * inside / 16.0;
        }
      }
    }
  }
  // Fabric: stripes of periods 2.2 to 5 pixels at several angles, in bands across the picture.
  for (int band = 0; band < 6; ++band) {
    const double period = 2.2 + 0.55 * band, angle = 0.4 * band;
    const double fx = std::cos(angle) / period, fy = std::sin(angle) / period;
    const int y0 = 100 + band * 280;
    for (int y = y0; y < y0 + 120; ++y) {
      for (int x = 200; x < kWidth - 200; ++x) {
        const double s = std::sin(2 * std::numbers::pi * (fx * x + fy * y));
        for (int c = 0; c < 3; ++c) p.At(x, y, c) = 128 + 100 * s;
      }
    }
  }
  return p;
}

// ---- The reference and the measures ----

double Lanczos8(double t) {
  t = std::abs(t);
  if (t >= 8.0) return 0.0;
  if (t < 1e-12) return 1.0;
  const double pt = std::numbers::pi * t;
  return 8.0 * std::sin(pt) * std::sin(pt / 8.0) / (pt * pt);
}

// One axis: `count` values `stride` apart from `in`, reduced to `size` values.
std::vector<double> ReduceAxis(const double* in, int count, std::size_t stride, int size) {
  const double scale = static_cast<double>(count) / size;
  const double stretch = std::max(1.0, scale);
  std::vector<double> out(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    double sum = 0.0, weighted = 0.0;
    for (int x = static_cast<int>(std::floor(centre - 8 * stretch));
         x <= static_cast<int>(std::ceil(centre + 8 * stretch)); ++x) {
      const double w = Lanczos8((x - centre) / stretch);
      sum += w;
      weighted += w * in[static_cast<std::size_t>(std::clamp(x, 0, count - 1)) * stride];
    }
    out[static_cast<std::size_t>(i)] = weighted / sum;
  }
  return out;
}

Picture Reference(const Picture& source, int width, int height) {
  Picture rows = Blank(source.width, height);
  for (int x = 0; x < source.width; ++x) {
    for (int c = 0; c < 3; ++c) {
      const std::vector<double> column = ReduceAxis(
          &source.At(x, 0, c), source.height, 3 * static_cast<std::size_t>(source.width), height);
      for (int y = 0; y < height; ++y) rows.At(x, y, c) = column[static_cast<std::size_t>(y)];
    }
  }
  Picture out = Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int c = 0; c < 3; ++c) {
      const std::vector<double> line = ReduceAxis(&rows.At(0, y, c), source.width, 3, width);
      for (int x = 0; x < width; ++x) out.At(x, y, c) = line[static_cast<std::size_t>(x)];
    }
  }
  // The tools deliver bytes; so does the reference.
  for (double& v : out.values) v = Byte(v);
  return out;
}

double Psnr(const Picture& a, const Picture& b) {
  double squares = 0.0;
  for (std::size_t k = 0; k < a.values.size(); ++k) {
    const double d = a.values[k] - b.values[k];
    squares += d * d;
  }
  const double mse = squares / static_cast<double>(a.values.size());
  return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A plane blurred by the 11 x 11 Gaussian window of SSIM (sigma 1.5), edges repeated.
std::vector<double> Blur(const std::vector<double>& plane, int width, int height) {
  double kernel[11], total = 0.0;
  for (int k = 0; k < 11; ++k) total += kernel[k] = std::exp(-(k - 5) * (k - 5) / (2 * 1.5 * 1.5));
  for (double& k : kernel) k /= total;
  std::vector<double> across(plane.size()), out(plane.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double s = 0.0;
      for (int k = 0; k < 11; ++k)
        s += kernel[k] *
             plane[static_cast<std::size_t>(y) * width + std::clamp(x + k - 5, 0, width - 1)];
      across[static_cast<std::size_t>(y) * width + x] = s;
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double s = 0.0;
      for (int k = 0; k < 11; ++k)
        s += kernel[k] *
             across[static_cast<std::size_t>(std::clamp(y + k - 5, 0, height - 1)) * width + x];
      out[static_cast<std::size_t>(y) * width + x] = s;
    }
  }
  return out;
}

double Ssim(const Picture& a, const Picture& b) {
  const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
  const std::size_t n = static_cast<std::size_t>(a.width) * a.height;
  double total = 0.0;
  for (int c = 0; c < 3; ++c) {
    std::vector<double> x(n), y(n), xx(n), yy(n), xy(n);
    for (std::size_t k = 0; k < n; ++k) {
      x[k] = a.values[3 * k + c];
      y[k] = b.values[3 * k + c];
      xx[k] = x[k] * x[k];
      yy[k] = y[k] * y[k];
      xy[k] = x[k] * y[k];
    }
    const auto mx = Blur(x, a.width, a.height), my = Blur(y, a.width, a.height);
    const auto sxx = Blur(xx, a.width, a.height), syy = Blur(yy, a.width, a.height),
               sxy = Blur(xy, a.width, a.height);
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const double vx = sxx[k] - mx[k] * mx[k], vy = syy[k] - my[k] * my[k],
                   cov = sxy[k] - mx[k] * my[k];
      sum += (2 * mx[k] * my[k] + c1) * (2 * cov + c2) /
             ((mx[k] * mx[k] + my[k] * my[k] + c1) * (vx + vy + c2));
    }
    total += sum / static_cast<double>(n);
  }
  return total / 3.0;
}

// RMS distance from mid-grey where the zone plate is finer than the output can show, inside the
// source's inscribed circle (beyond it the source itself is past its own limit).
double ZonePlateAliasing(const Picture& out) {
  const double scale = static_cast<double>(kWidth) / out.width;  // source pixels per output pixel
  const double k = ZonePlateK();
  double squares = 0.0;
  std::size_t count = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const double dx = (x + 0.5) * scale - kWidth / 2.0, dy = (y + 0.5) * scale - kHeight / 2.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Cycles per output pixel above 0.5, a few output pixels clear of the edge circle.
      if (k * r * scale <= 0.5 || r > kHeight / 2.0 - 4 * scale) continue;
      for (int c = 0; c < 3; ++c) {
        const double d = out.At(x, y, c) - 127.5;
        squares += d * d;
        ++count;
      }
    }
  }
  return count == 0 ? 0.0 : std::sqrt(squares / static_cast<double>(count));
}

int Make(const std::string& folder) {
  const std::pair<const char*, Picture (*)()> pictures[] = {
      {"zoneplate", ZonePlate}, {"photo", Photo}, {"detail", Detail}};
  for (const auto& [name, make] : pictures) {
    const Picture p = make();
    const std::string base = folder + "/" + name;
    if (!WriteBmp(p, base + ".bmp") || !WritePpm(p, base + ".ppm")) {
      std::cerr << "lanczos-quality: cannot write " << base << "\n";
      return 1;
    }
  }
  return 0;
}

int Score(const std::string& sourcePath, const std::string& outputPath, bool zonePlate) {
  const std::optional<Picture> source = ReadPicture(sourcePath);
  const std::optional<Picture> output = ReadPicture(outputPath);
  if (!source || !output) {
    std::cerr << "lanczos-quality: cannot read " << (source ? outputPath : sourcePath) << "\n";
    return 1;
  }
  const Picture reference = Reference(*source, output->width, output->height);
  std::printf("%.2f %.4f", Psnr(*output, reference), Ssim(*output, reference));
  if (zonePlate) std::printf(" %.2f", ZonePlateAliasing(*output));
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "make") return Make(args[1]);
  if ((args.size() == 3 || (args.size() == 4 && args[3] == "--zoneplate")) && args[0] == "score") {
    return Score(args[1], args[2], args.size() == 4);
  }
  std::cerr << "usage: lanczos-quality make FOLDER\n"
               "       lanczos-quality score SOURCE OUTPUT [--zoneplate]\n";
  return 2;
}
