// zelresize-cli picture IN OUT: one picture through the job's pipeline — load, turn by a
// TransformCode, resize to the job's target size, write as JPEG or BMP by OUT's extension.
#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/help_texts.h"
#include "cli/job_options.h"
#include "cli/option_checks.h"
#include "cli/output_target.h"
#include "cli/terminal_ui.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "imagein/plugin_host.h"
#include "job/job_progress.h"
#include "job/picture_pipeline.h"
#include "platform/host.h"
#include "platform/program_path.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// job comes from AddJobOptions, and its settings are parsed at run time. transform is limited to 0
// to 7 by the option check. answers holds the user's answers to the overwrite question.
struct PictureOptions {
  std::string in;
  std::string out;
  std::shared_ptr<JobOptions> job;  // size and output options, from the job's start values
  int transform = 0;
  OverwriteAnswers answers;
};

// The format the extension of OUT's program path names, if any.
std::optional<OutputFormat> FormatOf(std::string_view path) {
  // The comparison ignores case, and both jpg and jpeg give JPEG, so "A.JPEG" gives kJpeg. The
  // other formats must match ExtensionOf exactly, so "a.tif" gives nullopt.
  const std::string_view extension = platform::PathExtension(path);
  if (platform::EqualIgnoringAsciiCase(extension, "jpg") ||
      platform::EqualIgnoringAsciiCase(extension, "jpeg")) {
    return OutputFormat::kJpeg;
  }
  for (const OutputFormat format : {OutputFormat::kBmp, OutputFormat::kPng, OutputFormat::kWebp}) {
    if (platform::EqualIgnoringAsciiCase(extension, ExtensionOf(format))) return format;
  }
  return std::nullopt;
}

int Run(const PictureOptions& options) {
  ScopedPlugins plugins;  // PNG, GIF and whatever else the plug-ins read
  // This is a copy of the job's settings. Its output format is replaced below by the one OUT's
  // extension names.
  JobSettings settings = options.job->Parsed();
  const std::string in = FromArgument(options.in);
  const std::string out = FromArgument(options.out);
  const std::optional<OutputFormat> format = FormatOf(out);
  // An extension that names no format is a usage error, found before anything is read.
  if (!format) {
    PrintError(
        Fill(Tr("%1$s: the output name must end in .jpg, .bmp, .png or .webp"), {options.out}));
    return kExitUsage;
  }
  settings.outputFormat = *format;
  // However OUT is spelled or linked, the picture read is never the picture replaced.
  const auto inIdentity = platform::IdentityOf(in);
  // If IN has no identity, the check is skipped and the failure is left to the load.
  if (inIdentity && inIdentity == platform::IdentityOf(out)) {
    PrintError(NothingWritten(Fill(Tr("%1$s: that is the picture %2$s itself; give another name"),
                                   {options.out, options.in})));
    return kExitFailure;
  }
  // When RefuseOtherCase gives a status, the run ends with it before any question is asked.
  if (const auto refused = RefuseOtherCase(options.out, out)) return *refused;

  std::atomic<bool> stopRequest{false};
  TerminalUi ui(options.answers.Given(), stopRequest);
  // Only an existing file that is not a folder raises the overwrite question. Declining it ends
  // the run before loading.
  const std::uint32_t attributes = platform::GetAttributes(out);
  if (attributes != platform::kInvalidAttributes && (attributes & platform::kAttrDirectory) == 0 &&
      !ui.AskOverwrite({{1, 1, out}, {}})) {
    PrintError(Tr("Existing files were not overwritten. Nothing was written."));
    return kExitFailure;
  }
  PictureOutcome outcome;
  {
    JobProgress progress(ui, stopRequest);
    // The lambda gives the output path, which is OUT as converted by FromArgument.
    outcome = ProducePicture(progress, settings, in, options.transform, {}, [&] { return out; });
  }
  ui.Finish();
  // A damaged source that was still written gets a warning, but the run succeeds.
  if (outcome.written && outcome.damaged) {
    PrintError(Fill(Tr("%1$s: %2$s; written with what it holds"),
                    {options.in, DescribeLoadResult(outcome.loadResult)}));
  }
  if (outcome.written && outcome.ignoredMetadata.Any()) {
    PrintError(Fill(Tr("%1$s: written, but %2$s"),
                    {options.in, DescribeIgnoredMetadata(outcome.ignoredMetadata)}));
  }
  if (outcome.written) return kExitSuccess;
  // Nothing written and no failure means the run was stopped. If the output is gone, it ends
  // quietly. An interrupt returns kExitStopped, and any other stop returns a failure.
  if (!outcome.failure) {
    if (ui.OutputGone()) return kExitFailure;
    PrintError(Tr("stopped before the picture was written"));
    return ui.Interrupted() ? kExitStopped : kExitFailure;
  } else {
    // Only kNotWritten blames OUT. Every other failure is reported against IN.
    const bool writing = *outcome.failure == PictureFailure::kNotWritten;
    const std::string failure =
        DescribePictureFailure(*outcome.failure, outcome.loadResult, outcome.write, in);
    PrintError((writing ? options.out : options.in) + ": " +
               PathProblemOr(writing ? out : in, failure));
  }
  return kExitFailure;
}

}  // namespace

// The footer adds the transform codes, the drive help and the exit statuses to --help.
RunCommand AddPictureCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "picture", "Load one picture, turn and resize it, and write it as .jpg, .bmp, .png or .webp");
  auto options = std::make_shared<PictureOptions>();
  sub->add_option("IN", options->in, "Picture to read")->required();
  sub->add_option("OUT", options->out,
                  "Picture to write: .jpg, .bmp, .png or .webp, by its extension; never IN, and an "
                  "existing file only when the question or --yes allows it")
      ->required();
  options->job = AddJobOptions(*sub, false);
  sub->add_option("--transform", options->transform,
                  "Transform code to turn the picture by, as listed below (default 0)")
      ->option_text("0-7")
      ->check(WholeNumber(0, 7));
  AddOverwriteAnswers(*sub, options->answers);
  sub->footer("\n" + TransformCodesHelp() + "\n" + DrivesHelp() + "\n" + ExitStatusHelp());
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
