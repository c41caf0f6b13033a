#include "cli/job_options.h"

#include <CLI/CLI.hpp>
#include <map>
#include <string>

#include "imageproc/resample.h"

namespace zel::cli {

JobSettings JobOptions::Parsed() const {
  JobSettings parsed = settings;
  parsed.keepAspect = keepAspect ? 1 : 0;
  parsed.maxPixels = maxMegapixels * 1'000'000;
  return parsed;
}

std::shared_ptr<JobOptions> AddJobOptions(CLI::App& command, bool withFormat) {
  auto options = std::make_shared<JobOptions>();  // the job's start values
  JobSettings& s = options->settings;

  command.add_option("--width", s.targetWidth, "X: percent of the width, or dots")
      ->capture_default_str();
  command.add_option("--height", s.targetHeight, "Y: percent of the height, or dots")
      ->capture_default_str();
  command.add_option("--unit", s.sizeUnit, "Unit of X and Y")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, int>{{"percent", kSizeUnitPercent}, {"dots", kSizeUnitDots}}))
      ->default_str("percent");
  command.add_flag("--keep-aspect,!--no-keep-aspect", options->keepAspect,
                   "Keep the picture's aspect ratio (default on)");
  command.add_option("--method", s.resizeMethod, "Scaling method")
      ->transform(
          CLI::CheckedTransformer(std::map<std::string, int>{{"nearest", kResampleNearest},
                                                             {"bilinear", kResampleBilinear},
                                                             {"cubic", kResampleCubic}}))
      ->default_str("cubic");
  if (withFormat) {
    command.add_option("--format", s.outputFormat, "Output format")
        ->transform(CLI::CheckedTransformer(std::map<std::string, OutputFormat>{
            {"jpeg", OutputFormat::kJpeg}, {"bmp", OutputFormat::kBmp}}))
        ->default_str("jpeg");
  }
  command.add_option("--quality", s.jpegQuality, "JPEG quality, percent")->capture_default_str();
  command.add_option("--smoothing", s.jpegSmoothing, "JPEG smoothing, percent")
      ->capture_default_str();
  // Bounded so that the pixel count cannot wrap; far beyond what a picture block may hold anyway.
  command
      .add_option("--max-megapixels", options->maxMegapixels,
                  "Refuse pictures with more pixels than this many million")
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000}))
      ->capture_default_str();
  return options;
}

}  // namespace zel::cli
