// zelresize-cli picture IN OUT: one picture through the job's pipeline — load, turn by a
// TransformCode, resize to the job's target size, write as JPEG or BMP by OUT's extension.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/job_options.h"
#include "cli/text_output.h"
#include "imagein/loader_dispatch.h"
#include "imagein/loader_error.h"
#include "imagein/plugin_host.h"
#include "imageout/jpeg_writer.h"
#include "imageout/picture_writer.h"
#include "imageproc/dib_convert.h"
#include "imageproc/transform.h"
#include "job/job_settings.h"
#include "job/resize_to_target.h"
#include "job/target_size.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::cli {
namespace {

struct PictureOptions {
  std::string in;
  std::string out;
  std::shared_ptr<JobOptions> job;  // size and output options, from the job's start values
  int transform = 0;
};

// "JPG" or "BMP" from the extension of OUT's program path, or "" for another one.
std::string FormatOf(std::string_view path) {
  const std::string_view extension = platform::PathExtension(path);
  if (platform::EqualIgnoringAsciiCase(extension, "jpg") ||
      platform::EqualIgnoringAsciiCase(extension, "jpeg")) {
    return "JPG";
  }
  if (platform::EqualIgnoringAsciiCase(extension, "bmp")) return "BMP";
  return "";
}

int Run(const PictureOptions& options) {
  ScopedPlugins plugins;  // PNG, GIF and whatever else the plug-ins read
  const JobSettings settings = options.job->Parsed();
  const std::string in = FromArgument(options.in);
  const std::string out = FromArgument(options.out);
  const std::string format = FormatOf(out);
  if (format.empty()) {
    PrintError(options.out + ": the output name must end in .jpg or .bmp");
    return kExitUsage;
  }

  DibImage picture;
  if (!LoadDibFile(in, nullptr, 0, picture)) {
    PrintError(options.in + ": " + DescribeLoaderError(GetLoaderError()));
    return kExitFailure;
  }
  // The pipeline works on 24 bits from here on, stored in either row order.
  if (!ConvertDibTo24(picture)) {
    PrintError(options.in + ": the picture's pixel format cannot be converted to 24 bits");
    return kExitFailure;
  }
  if (options.transform != kTransformNone) {
    ApplyTransformCode(picture, options.transform, nullptr, 0);
  }

  DibImage output;
  if (!ResizeToTarget(settings, picture, output, nullptr, 0)) {
    const TargetSize target = ComputeTargetSize(
        settings, static_cast<std::uint32_t>(picture.width()), picture.absHeight());
    PrintError(options.in + ": the target size " + std::to_string(target.width) + "x" +
               std::to_string(target.height) + " cannot be made");
    return kExitFailure;
  }
  picture = DibImage{};

  if (format == "JPG") SetJpegWriteOptions(settings.jpegQuality, settings.jpegSmoothing);
  const bool existed = platform::PathExists(out) != 0;
  if (WritePictureFile(format, out, nullptr, 0, output) != 1) {
    // A file begun by this command and not finished would look like a picture.
    if (!existed) platform::DeleteFile(out);
    PrintError(options.out + ": the picture could not be written");
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

RunCommand AddPictureCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "picture", "Load one picture, turn it, resize it and write it as a .jpg or .bmp file");
  auto options = std::make_shared<PictureOptions>();
  sub->add_option("IN", options->in, "Picture to read")->required();
  sub->add_option("OUT", options->out, "Picture to write: .jpg or .bmp")->required();
  options->job = AddJobOptions(*sub, false);
  sub->add_option("--transform", options->transform, "TransformCode 0..7 to turn the picture by")
      ->capture_default_str();
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
