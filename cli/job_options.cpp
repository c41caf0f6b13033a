#include "cli/job_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

#include "cli/option_checks.h"
#include "cmdline/i18n.h"
#include "imageproc/resample.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// A box side that bounds nothing: the other side alone then sets the scale.
constexpr std::uint32_t kUnboundedSide = UINT32_MAX;

// Reads X and Y as people give them. In dots, a side not given follows the picture's aspect; in
// percent with the aspect kept, the one number given serves for both sides; without the aspect, a
// side not given keeps its size. What cannot be meant is a usage error that says why.
void ReadSizes(JobSettings& s, bool keepAspect, bool widthGiven, bool heightGiven) {
  if (s.sizeUnit == kSizeUnitDots) {
    if (!widthGiven && !heightGiven) {
      throw CLI::ValidationError(Tr("--unit dots: give --width, --height or both, in pixels"));
    }
    if (widthGiven && heightGiven) return;
    if (!keepAspect) {
      throw CLI::ValidationError(
          Tr("--no-keep-aspect in dots: give both --width and --height, or keep the aspect"));
    }
    (widthGiven ? s.targetHeight : s.targetWidth) = kUnboundedSide;
    return;
  }
  if (keepAspect) {
    if (widthGiven && heightGiven && s.targetWidth != s.targetHeight) {
      throw CLI::ValidationError(
          Fill(Tr("--width %1$s --height %2$s: in percent with the aspect kept, one number "
                  "serves for both sides; give one of them, or --no-keep-aspect"),
               {std::to_string(s.targetWidth), std::to_string(s.targetHeight)}));
    }
    if (heightGiven) s.targetWidth = s.targetHeight;
    return;
  }
  if (widthGiven != heightGiven) (widthGiven ? s.targetHeight : s.targetWidth) = 100;
}

// The parts --keep-metadata names, and what each keeps.
struct MetadataParts {
  unsigned kept = 0;
  bool icc = false;
};

MetadataParts ReadMetadataList(const std::string& list) {
  MetadataParts parts;
  std::size_t begin = 0;
  while (begin <= list.size()) {
    const std::size_t comma = std::min(list.find(',', begin), list.size());
    const std::string word = list.substr(begin, comma - begin);
    begin = comma + 1;
    if (word == "exif") {
      parts.kept |= kKeepExif;
    } else if (word == "gps") {
      parts.kept |= kKeepGps;
    } else if (word == "comment") {
      parts.kept |= kKeepComment;
    } else if (word == "icc") {
      parts.icc = true;
    } else if (word == "all") {
      parts.kept |= kKeepExif | kKeepGps | kKeepComment | kKeepXmp;
      parts.icc = true;
    } else {
      throw CLI::ValidationError(
          Fill(Tr("--keep-metadata: \"%1$s\" is not a part; give a comma list of exif, gps, icc, "
                  "comment, or all"),
               {word}));
    }
  }
  if ((parts.kept & kKeepGps) && !(parts.kept & kKeepExif)) {
    throw CLI::ValidationError(
        Tr("--keep-metadata: the GPS position is kept inside the EXIF data; give exif,gps"));
  }
  return parts;
}

// --keep-metadata, --strip and --colour as they combine: the profile follows --colour, and a
// part list that leaves the profile out has the colours converted to sRGB, so that they still
// look right without it. Choices that contradict each other are usage errors.
void ReadMetadataChoice(JobSettings& s, const JobOptions& options, bool listGiven,
                        bool colourGiven) {
  const bool keepProfile = options.colour == static_cast<int>(ColourHandling::kKeep);
  if (options.strip) {
    if (listGiven) {
      throw CLI::ValidationError(Tr("--strip keeps no metadata: give it or --keep-metadata"));
    }
    if (colourGiven && keepProfile) {
      throw CLI::ValidationError(
          Tr("--strip keeps no colour profile, which --colour keep writes: give --colour srgb "
             "or leave it out"));
    }
    s.colour = ColourHandling::kSrgb;
    return;
  }
  if (!listGiven) {
    s.colour = static_cast<ColourHandling>(options.colour);
    return;
  }
  // Without a list, --keep-metadata keeps what it always kept: the EXIF data and the profile.
  const MetadataParts parts =
      ReadMetadataList(options.keepList.empty() ? "exif,icc" : options.keepList);
  if (colourGiven && parts.icc != keepProfile) {
    throw CLI::ValidationError(
        parts.icc ? Tr("--keep-metadata icc keeps the colour profile, which --colour srgb "
                       "converts away: leave one of them out")
                  : Tr("--colour keep writes the colour profile, which the --keep-metadata list "
                       "leaves out: add icc to the list, or give --colour srgb"));
  }
  s.keptMetadata = parts.kept;
  s.colour = parts.icc ? ColourHandling::kKeep : ColourHandling::kSrgb;
}

}  // namespace

JobSettings JobOptions::Parsed() const {
  JobSettings parsed = settings;
  parsed.keepAspect = keepAspect ? 1 : 0;
  parsed.maxPixels = maxMegapixels * 1'000'000;
  return parsed;
}

std::shared_ptr<JobOptions> AddJobOptions(CLI::App& command, bool withFormat) {
  auto options = std::make_shared<JobOptions>();  // the job's start values
  JobSettings& s = options->settings;
  // The desktop program smooths at 80, as its users know it; a photo resized here stays sharp,
  // which smoothing would undo (it blurs away what a sharp method such as lanczos3 keeps).
  s.jpegSmoothing = 0;
  const auto byDefault = [](const auto& value) {
    return " (default " + std::to_string(value) + ")";
  };

  // X and Y, the target's width and height.
  CLI::Option* sides[2];
  for (auto [side, name, help, value] :
       {std::tuple{0, "--width", "X: percent of the picture's width", &s.targetWidth},
        std::tuple{1, "--height", "Y: percent of the picture's height", &s.targetHeight}}) {
    sides[side] = command
                      .add_option(name, *value,
                                  std::string(help) + ", or dots; 1 or more" + byDefault(*value))
                      ->option_text("N")
                      ->check(WholeNumber(1, UINT32_MAX));
  }
  command
      .add_option("--unit", s.sizeUnit,
                  "What X and Y count (default percent); in dots, a side not given follows the "
                  "picture's aspect")
      ->option_text("percent|dots")
      ->transform(OneOfWords({{"percent", kSizeUnitPercent}, {"dots", kSizeUnitDots}}));
  command.add_flag("--keep-aspect,!--no-keep-aspect", options->keepAspect,
                   "Keep the picture's aspect ratio: in percent one number serves for both "
                   "sides, in dots the picture fits inside X by Y; without it, a side not given "
                   "keeps its size (default: kept)");
  command.add_flag("--no-enlarge", s.noEnlarge,
                   "Never make a picture larger than it is: one smaller than the size asked keeps "
                   "its own (default: off)");

  command
      .add_option("--method", s.resizeMethod,
                  "Scaling: nearest neighbour, bilinear, cubic convolution, or Lanczos-3 for a "
                  "sharp reduction without moire (default cubic)")
      ->option_text("nearest|bilinear|cubic|lanczos3")
      ->transform(OneOfWords({{"nearest", kResampleNearest},
                              {"bilinear", kResampleBilinear},
                              {"cubic", kResampleCubic},
                              {"lanczos3", kResampleLanczos3}}));
  if (withFormat) {
    command.add_option("--format", s.outputFormat, "Output format; jpg is jpeg (default jpeg)")
        ->option_text("jpeg|jpg|bmp|png|webp")
        ->transform(OneOfWords({{"jpeg", static_cast<int>(OutputFormat::kJpeg)},
                                {"jpg", static_cast<int>(OutputFormat::kJpeg)},
                                {"bmp", static_cast<int>(OutputFormat::kBmp)},
                                {"png", static_cast<int>(OutputFormat::kPng)},
                                {"webp", static_cast<int>(OutputFormat::kWebp)}}));
  }
  command
      .add_option("--quality", s.jpegQuality,
                  "JPEG and WebP quality in percent" + byDefault(s.jpegQuality))
      ->option_text("0-100")
      ->check(WholeNumber(0, 100));
  command
      .add_option("--smoothing", s.jpegSmoothing,
                  "Blur the picture by this percent before JPEG encoding, which hides block "
                  "artefacts of a low --quality at the cost of detail; 0 keeps it sharp" +
                      byDefault(s.jpegSmoothing))
      ->option_text("0-100")
      ->check(WholeNumber(0, 100));
  command
      .add_option("--png-compression", s.pngCompression,
                  "PNG compression: 0 is fastest, 9 smallest" + byDefault(s.pngCompression))
      ->option_text("0-9")
      ->check(WholeNumber(0, 9));
  command.add_flag("--lossless", s.webpLossless,
                   "Write WebP without loss: every pixel kept exactly (default: off)");
  // The raw plug-in has no other way to hear a setting than the environment it runs in.
  command.add_flag_callback(
      "--raw-preview", [] { setenv("ZELRESIZE_RAW", "preview", 1); },
      "Read camera raw files by the JPEG preview the camera embedded, which is fast, instead of "
      "developing the sensor data (default: developed)");
  // Bounded so that the pixel count cannot wrap; far beyond what a picture block may hold anyway.
  command
      .add_option("--max-megapixels", options->maxMegapixels,
                  "Refuse pictures of more than N million pixels before reading them; 1 to "
                  "1000000" +
                      byDefault(options->maxMegapixels))
      ->option_text("N")
      ->check(WholeNumber(1, 1'000'000));
  command.add_flag(
      "--auto-orient", s.autoOrient,
      "Turn a JPEG by its EXIF orientation first, then by its TransformCode; pictures and "
      "folders given to resize are turned so already, unless --ignore-orientation (default: off)");
  CLI::Option* keep =
      command
          .add_option("--keep-metadata", options->keepList,
                      "Copy these parts of a JPEG's metadata into a JPEG output, as a comma list: "
                      "exif (without its thumbnail and the GPS position, sized as written), gps "
                      "(with exif), icc (the colour profile, as --colour keep), comment, all "
                      "(these and XMP). Without the list: exif,icc (default: the profile alone)")
          ->option_text("[LIST]")
          ->expected(0, 1);
  command.add_flag(
      "--strip", options->strip,
      "Keep no metadata, not even the colour profile: the colours are converted to sRGB");
  CLI::Option* colour =
      command
          .add_option("--colour,--color", options->colour,
                      "keep: write the picture's RGB colour profile with a JPEG output, other "
                      "formats and profiles converted to sRGB; srgb: convert every picture with "
                      "a profile to sRGB and write none. CMYK pictures are always converted "
                      "through their profile (default keep)")
          ->option_text("keep|srgb")
          ->transform(OneOfWords({{"keep", static_cast<int>(ColourHandling::kKeep)},
                                  {"srgb", static_cast<int>(ColourHandling::kSrgb)}}));
  command.parse_complete_callback([options, width = sides[0], height = sides[1], keep, colour] {
    ReadSizes(options->settings, options->keepAspect, width->count() > 0, height->count() > 0);
    ReadMetadataChoice(options->settings, *options, keep->count() > 0, colour->count() > 0);
  });
  return options;
}

}  // namespace zel::cli
