// zelresize-cli resize ALBUM: the batch job on an album, with the defaults the GUI takes when the
// album is opened (output next to the album, "RS_" + its file name, "Resize:" + its title). A
// folder or a list of pictures stands for an album of its own name in that (first) folder, each
// picture turned upright by its EXIF orientation.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "album/zel_document.h"
#include "cli/album_argument.h"
#include "cli/commands.h"
#include "cli/help_texts.h"
#include "cli/job_options.h"
#include "cli/job_wording.h"
#include "cli/option_checks.h"
#include "cli/output_target.h"
#include "cli/terminal_ui.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "imagein/plugin_host.h"
#include "job/batch_job.h"
#include "job/job_texts.h"
#include "job/name_pattern.h"
#include "job/output_path.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;
using cmdline::TrPlural;

namespace {

// What the resize subcommand's own options parse into. It is shared by pointer between the
// registered options and the run function, so the values CLI11 fills in are still there when the
// command runs. An optional left empty means its option was not given, and SettingsFor then keeps
// the default that opening the album produced.
struct ResizeArguments {
  std::vector<std::string> inputs;  // an album, or pictures and folders of pictures
  std::optional<std::string> outputDirectory;
  std::optional<std::string> baseName;
  std::optional<std::string> namePattern;
  // Range is checked at parse time by WholeNumber(0, kLastOutputNumber). Whether the last number
  // still fits is checked later by OutputNumbersFit.
  std::optional<std::uint32_t> startNumber;
  std::optional<std::string> albumName;
  std::optional<std::string> title;
  // Handed to TerminalUi through Given(), which shapes how overwrite questions are answered during
  // the job.
  OverwriteAnswers answers;
  bool quiet = false;
  bool recursive = false;
  // Passed inverted to AlbumOrPictures: false means pictures and folders are turned upright by
  // their EXIF orientation.
  bool ignoreOrientation = false;
};

// More pictures at once gain nothing on the machines the program meets, and cost memory.
constexpr std::uint32_t kMostJobs = 64;

// Less than one small picture needs: a number meant as megabytes and typed without its unit.
constexpr std::uint64_t kLeastMemoryBudget = std::uint64_t{64} << 20;

// Processor count forced into 1..64: a reported 0 gives 1 job, and 128 gives 64. It is the start
// value of --jobs, so a given --jobs replaces it.
std::uint32_t DefaultJobs() { return std::clamp(platform::UsableProcessors(), 1u, kMostJobs); }

// Silently cuts --base and --album-name to kMaxPath - 1 instead of refusing them. Longer full
// paths are caught later by the name clash and case checks.
std::string LimitPath(std::string text) {
  platform::CutTo(text, platform::kMaxPath - 1);
  return text;
}

// Every item's output file name from the pattern (checked while the options were read).
std::vector<std::string> NamesFromPattern(const ZelDocument& album, const JobSettings& settings,
                                          const std::string& pattern) {
  // Parse returns a variant, and anything other than a NamePattern yields an empty list.
  // outputFileNames then stays empty.
  const auto parsed = NamePattern::Parse(FromArgument(pattern));
  const auto* names = std::get_if<NamePattern>(&parsed);
  if (!names) return {};
  std::vector<std::string> result;
  result.reserve(album.Count());
  // Item i is numbered startNumber + i: with --start 10, the third picture (i = 2) gets {n} = 12.
  // A missing path or caption counts as an empty string.
  for (std::uint32_t i = 0; i < album.Count(); ++i) {
    result.push_back(names->NameFor(album.GetItemPath(i).value_or(""), settings.startNumber + i,
                                    album.GetItemCaption(i).value_or("")));
  }
  return result;
}

// Two pictures never share an output file, and none is without a name: refused, naming them,
// before anything is written.
bool RefuseNameClashes(const ZelDocument& album, const JobSettings& settings) {
  // The clashes are found from the settings alone, with the output names already filled in.
  // Returning true tells the caller to exit with a failure before any folder is made.
  const std::vector<NameClash> clashes = OutputNameClashes(settings);
  if (clashes.empty()) return false;
  std::string text =
      Tr("--name gives pictures the same output file name, none, or one whose path is longer "
         "than 259 bytes; nothing was written:");
  // One line per clash, with the pictures numbered from 1. For example, items 0 and 3 both named
  // a.jpg print as "a.jpg: picture 1 (path), picture 4 (path)".
  for (const NameClash& clash : clashes) {
    text += "\n  " + (clash.name.empty() ? Tr("(no name)") : ForDisplay(clash.name)) +
            (clash.tooLong ? Tr(" (path too long)") : "") + ":";
    for (const std::uint32_t item : clash.items) {
      text += (item == clash.items.front() ? " " : ", ") +
              Fill(Tr("picture %1$s (%2$s)"),
                   {std::to_string(item + 1), ForDisplay(album.GetItemPath(item).value_or(""))});
    }
  }
  PrintError(text);
  return true;
}

// The settings as opening the album in the GUI leaves them, then the options given.
std::optional<JobSettings> SettingsFor(const ZelDocument& album, std::string_view albumPath,
                                       const JobOptions& options, const ResizeArguments& args) {
  // Parsed() already merges keep-aspect and the megapixel limit. The output fields are then
  // overwritten by the album's defaults before any option is applied.
  JobSettings settings = options.Parsed();
  std::string longPath;
  // The album was just read by this path; should a folder have gone meanwhile, its own full path
  // stands in for the stored spelling.
  if (!platform::ResolveLongPath(albumPath, longPath)) longPath = album.GetFileName();
  // Computed from the resolved long path, so the default folder and names follow the album's real
  // location.
  AlbumOutputDefaults defaults = OutputDefaultsFor(album, longPath);
  settings.outputDirectory = std::move(defaults.directory);
  settings.outputAlbumFileName = std::move(defaults.albumFileName);
  settings.outputAlbumTitle = std::move(defaults.albumTitle);

  if (args.outputDirectory) {
    // The separator is added before the length test, so it counts toward kMaxPath. PathProblemOr
    // reports the path's own problem when it has one, and otherwise the length message.
    auto folder = platform::FullPath(FromArgument(*args.outputDirectory));
    // The folder keeps its separator: without it the names would be glued to the folder's.
    if (folder) platform::EnsureTrailingSeparator(*folder);
    if (!folder || folder->size() >= platform::kMaxPath) {
      PrintError(Fill(Tr("--out %1$s: %2$s"),
                      {*args.outputDirectory,
                       PathProblemOr(FromArgument(*args.outputDirectory),
                                     Tr("the folder's path is longer than 259 bytes"))}));
      // The error is already printed, and the caller only has to exit with a failure.
      return std::nullopt;
    }
    settings.outputDirectory = std::move(*folder);
  }
  if (args.baseName) settings.baseFileName = LimitPath(FromArgument(*args.baseName));
  if (args.startNumber) settings.startNumber = *args.startNumber;
  // Must come after startNumber is set on the line above, or the pattern's {n} would ignore
  // --start.
  if (args.namePattern)
    settings.outputFileNames = NamesFromPattern(album, settings, *args.namePattern);
  if (args.albumName) settings.outputAlbumFileName = LimitPath(FromArgument(*args.albumName));
  // Unlike the file names, the title is not cut.
  if (args.title) settings.outputAlbumTitle = FromArgument(*args.title);
  return settings;
}

// The output names the user typed are written as spelled, or not at all.
std::optional<int> RefuseOtherCases(const ResizeArguments& args, const JobSettings& settings) {
  // Each check returns an exit code when it refuses. The first refusal wins, and the --album-name
  // check is then never reached.
  if (args.outputDirectory) {
    if (auto refused =
            RefuseOtherCase("--out " + *args.outputDirectory, settings.outputDirectory)) {
      return refused;
    }
  }
  if (!args.albumName) return std::nullopt;
  std::string album = settings.outputDirectory;
  // The separator keeps the album name from being glued onto the folder's last component.
  platform::EnsureTrailingSeparator(album);
  return RefuseOtherCase("--album-name " + *args.albumName, album + settings.outputAlbumFileName);
}

// Why no picture could be written into `folder`, made first with its parents if missing; nullopt
// when one can. Found before any picture is read, so that a long job does not fail at its end.
std::optional<std::string> WhyFolderUnusable(const std::string& folder) {
  // The empty fallback makes an empty answer mean no problem was found.
  if (std::string unreachable = PathProblemOr(folder, {}); !unreachable.empty()) {
    return unreachable;
  }
  if (!platform::IsExistingDirectory(folder) && !platform::CreateDirectoryChain(folder)) {
    // The trailing separator is dropped so that a file of the folder's name is found. For example,
    // "/out/" is tested as "/out", which answers "not a folder" rather than "it cannot be made".
    const std::string_view named = platform::EndsWithSeparator(folder)
                                       ? std::string_view(folder).substr(0, folder.size() - 1)
                                       : std::string_view(folder);
    return platform::PathExists(named) ? Tr("not a folder") : Tr("it cannot be made");
  }
  // Trying is the one sure test: permissions, a read-only file system and quotas all answer.
  const platform::ReplacementFile probe = platform::ReplacementFile::Begin(folder + "probe");
  if (probe.IsOpen()) return std::nullopt;
  const std::string reason = platform::SystemErrorText(probe.LastError());
  const std::string refusal = Tr("it cannot be written to");
  // A system error text, when there is one, is added to the refusal in parentheses.
  return reason.empty() ? refusal : InParentheses(refusal, reason);
}

// What holds an output name, in words.
std::string WhatHolds(platform::EntryKind kind) {
  // Anything other than a folder, pipe or socket is worded as a device.
  switch (kind) {
    case platform::EntryKind::kFolder:
      return Tr("a folder");
    case platform::EntryKind::kPipe:
      return Tr("a pipe");
    case platform::EntryKind::kSocket:
      return Tr("a socket");
    default:
      return Tr("a device");
  }
}

// The job's own reason, then what the user needs to act on it.
std::string WhyNotStarted(const JobSummary& summary, const JobSettings& settings) {
  // Each refusal pairs the job's shared text with the values the user can change. The cases
  // without their own detail fall through to the generic overwrite message.
  switch (summary.refusal) {
    case JobRefusal::kFolderBusy:
      return Fill(Tr("%1$s Output folder: %2$s. Nothing was written."),
                  {JobText(job_text::kOutputFolderBusy), ForDisplay(settings.outputDirectory)});
    case JobRefusal::kNumbersPastLimit:
      // Shows the start number beside the picture count, so the user can see how far --start must
      // drop.
      return Fill(Tr("%1$s The start number is %2$s and the album has %3$s pictures. Nothing was "
                     "written."),
                  {JobText(job_text::kOutputNumbersPastLimit), std::to_string(settings.startNumber),
                   std::to_string(summary.pictures)});
    case JobRefusal::kOutputIsPicture: {
      std::string text = Fill(Tr("%1$s Nothing was written. These output files are pictures of "
                                 "the album:"),
                              {JobText(job_text::kOutputIsSource)});
      for (const std::string& name : summary.picturesInTheWay) text += "\n  " + ForDisplay(name);
      return text;
    }
    case JobRefusal::kOutputHeld: {
      std::string text = Fill(Tr("%1$s Nothing was written. These output names are taken:"),
                              {JobText(job_text::kOutputHeld)});
      for (const HeldOutput& held : summary.outputsHeld) {
        text += "\n  " + ForDisplay(held.path) + " (" + WhatHolds(held.kind) + ")";
      }
      return text;
    }
    case JobRefusal::kNone:
    case JobRefusal::kEmptyAlbum:
    case JobRefusal::kDeclined:
      break;
  }
  return Tr("Existing files were not overwritten. Nothing was written.");
}

// Prints the totals and the album's outcome on standard output, then every failed, damaged or
// metadata-less picture on standard error. It then picks the exit status. A run counts as complete
// only with no failures, no stop, and the album written or no picture saved. For example, 10 of 10
// saved but the album unwritten gives kExitFailure.
int Report(const JobSummary& summary, const JobSettings& settings, const TerminalUi& ui) {
  std::cout << Fill(TrPlural("Wrote %1$s of %2$s picture to %3$s",
                             "Wrote %1$s of %2$s pictures to %3$s", summary.pictures),
                    {std::to_string(summary.saved), std::to_string(summary.pictures),
                     WithHostPath(settings.outputDirectory)})
            << '\n';
  // An album missing after pictures were saved is an error, while one missing because nothing was
  // saved is only a note.
  if (summary.albumWritten) {
    std::cout << Fill(Tr("Album: %1$s"), {WithHostPath(summary.albumPath)}) << '\n';
  } else if (summary.saved > 0) {
    PrintError(Fill(Tr("the album %1$s could not be written: %2$s"),
                    {ForDisplay(summary.albumPath),
                     DescribeSaveFailure(summary.albumSave, summary.albumSaveError)}));
  } else {
    std::cout << Tr("No album written: no picture was written") << '\n';
  }
  for (const FailedPicture& failure : summary.failures) {
    const std::string why =
        DescribePictureFailure(failure.reason, failure.loadResult, failure.write, failure.path);
    PrintError(Fill(Tr("picture %1$s (%2$s) %3$s"),
                    {std::to_string(failure.item + 1), ForDisplay(failure.path), why}));
  }
  for (const DamagedPicture& damaged : summary.damaged) {
    PrintError(Fill(Tr("picture %1$s (%2$s) was written, but %3$s"),
                    {std::to_string(damaged.item + 1), ForDisplay(damaged.path),
                     DescribeLoadResult(damaged.loadResult)}));
  }
  for (const PictureWithoutMetadata& picture : summary.withoutMetadata) {
    PrintError(Fill(Tr("picture %1$s (%2$s) was written, but %3$s"),
                    {std::to_string(picture.item + 1), ForDisplay(picture.path),
                     DescribeIgnoredMetadata(picture.ignored)}));
  }
  // Nobody is left to read a word about a closed output.
  if (summary.stopped && !ui.OutputGone()) PrintError(Tr("stopped before the end of the album"));
  const bool complete =
      summary.failures.empty() && !summary.stopped && (summary.albumWritten || summary.saved == 0);
  if (complete) return kExitSuccess;
  // A stop gives kExitStopped only when the UI saw an interrupt. Any other stop is a plain
  // failure.
  return summary.stopped && ui.Interrupted() ? kExitStopped : kExitFailure;
}

}  // namespace

// Registers the options and returns the run function. Both share args and options, so the function
// sees the parsed values.
RunCommand AddResizeCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "resize", "Resize every picture of an album into numbered files and a new album");
  sub->footer(
      "\nPictures are written as NAME + five-digit number + the format's extension\n"
      "(or as --name makes them) into the output folder, and listed in a new album\n"
      "there.\n\n" +
      TransformCodesHelp() + "\n" + DrivesHelp() + "\n" + ExitStatusHelp());
  auto args = std::make_shared<ResizeArguments>();
  sub->add_option("ALBUM", args->inputs,
                  "Zel album or GFI index file; or pictures and folders of pictures, resized as "
                  "an album named after the (first) folder")
      ->required();
  AddRecursiveFlag(*sub, args->recursive);
  AddIgnoreOrientationFlag(*sub, args->ignoreOrientation,
                           " (default: pictures and folders turned upright; an album keeps its "
                           "codes, and --auto-orient turns its pictures)");
  // withFormat adds --format, which resize needs because it writes new files.
  auto options = AddJobOptions(*sub, /*withFormat=*/true);
  sub->add_option("--out", args->outputDirectory,
                  "Output folder, made with its parents if missing (default: the album's folder)")
      ->option_text("DIR");
  // Kept so that --name can exclude --base.
  CLI::Option* base =
      sub->add_option("--base", args->baseName,
                      "First part of every output file name, followed by the five-digit number: "
                      "--base X names as --name 'X{n:5}' does (default OutGrp)")
          ->option_text("NAME")
          ->check(PlainFileName());
  sub->add_option("--name", args->namePattern,
                  "Output file names from a pattern of text and fields: {name} the picture's "
                  "file name without its extension, {n} its number (--start plus its place in "
                  "the album; {n:5} with five digits), {caption} its caption with characters a "
                  "file name cannot hold made '_'; the extension follows the format. "
                  "Pictures that would share a name are refused (default: --base numbering)")
      ->option_text("PATTERN")
      ->check(OutputNamePattern())
      ->excludes(base);
  sub->add_option("--start", args->startNumber,
                  "Number of the first output file; 0 to " + std::to_string(kLastOutputNumber) +
                      ", and in numbered names the last one may not pass " +
                      std::to_string(kLastOutputNumber) + " (default 0)")
      ->option_text("N")
      ->check(WholeNumber(0, kLastOutputNumber));
  sub->add_option("--album-name", args->albumName,
                  "File name of the new album, ending in .zel; never one of the album's pictures "
                  "(default RS_ + the album's file name)")
      ->option_text("NAME")
      ->check(PlainFileName())
      ->check(AlbumFileName());
  sub->add_option("--title", args->title, "Title of the new album (default Resize: + its title)")
      ->option_text("TEXT");
  sub->add_flag("--caption-comment", options->settings.captionComment,
                "Write each picture's caption as the comment of its JPEG file, in UTF-8 "
                "(default: off)");
  // Set before the option is bound, so it stands unless --jobs is given.
  options->settings.jobs = DefaultJobs();
  sub->add_option("--jobs", options->settings.jobs,
                  "Pictures made at once, 1 to " + std::to_string(kMostJobs) +
                      "; the files and the album are the same whatever N is (default: one per "
                      "processor it may use)")
      ->option_text("N")
      ->check(WholeNumber(1, kMostJobs));
  sub->add_option("--max-memory", options->settings.memoryBudget,
                  "Memory the pictures made at once may hold together, such as 512M or 2G; a "
                  "picture that needs more is made alone (default: half of the machine's memory)")
      ->option_text("SIZE")
      ->transform(ByteSize(kLeastMemoryBudget));
  AddOverwriteAnswers(*sub, args->answers);
  sub->add_flag("--quiet", args->quiet, "Print only errors and the summary, no progress");

  return [args, options]() {
    // Lives until the run function returns, so it spans reading the input and the whole job.
    ScopedPlugins plugins;
    std::string notListed;
    const std::unique_ptr<ArgumentAlbum> input =
        AlbumOrPictures(args->inputs, args->recursive, !args->ignoreOrientation, notListed);
    if (!input) {
      PrintError(NothingWritten(notListed));
      return kExitFailure;
    }
    const ArgumentAlbum& loaded = *input;
    const ZelPictureDocument& album = input->Document();
    // Checked before the damaged case, so an unreadable input with no pictures reports its own
    // failure instead of a warning.
    if (album.Count() == 0) {
      PrintError(loaded.Loaded() ? WithAlbumMessage(Fill(Tr("%1$s: the album lists no pictures"),
                                                         {loaded.Argument()}),
                                                    loaded.Messages())
                                 : loaded.Failure());
      return kExitFailure;
    }
    // A damaged album that still yields pictures is only warned about, and the job goes on with
    // what was read.
    if (!loaded.Loaded()) {
      PrintError(WithAlbumMessage(
          Fill(TrPlural("%1$s: the album is damaged; resizing the %2$s picture that could be read",
                        "%1$s: the album is damaged; resizing the %2$s pictures that could be read",
                        album.Count()),
               {loaded.Argument(), std::to_string(album.Count())}),
          loaded.Messages()));
    }
    std::optional<JobSettings> settings = SettingsFor(album, album.GetFileName(), *options, *args);
    if (!settings) return kExitFailure;
    // The codes taken from the pictures' orientation turn them upright already: turning them by
    // it once more would lay them on their side again.
    if (input->OrientationTaken()) settings->autoOrient = false;
    // The refusals run in this order so that each can stop the job before the folder check, which
    // may create folders.
    if (const auto refused = RefuseOtherCases(*args, *settings)) return *refused;
    if (RefuseNameClashes(album, *settings)) return kExitFailure;
    // A job that would be refused for its numbers makes no output folder either.
    if (!OutputNumbersFit(*settings, album.Count())) {
      // Only the picture count and the refusal are filled, since WhyNotStarted reads nothing else
      // for this case.
      JobSummary refused;
      refused.pictures = album.Count();
      refused.refusal = JobRefusal::kNumbersPastLimit;
      PrintError(WhyNotStarted(refused, *settings));
      return kExitFailure;
    }
    if (const auto unusable = WhyFolderUnusable(settings->outputDirectory)) {
      PrintError(Fill(Tr("the output folder %1$s: %2$s; nothing was written"),
                      {WithHostPath(settings->outputDirectory), *unusable}));
      return kExitFailure;
    }

    // Shared by the terminal UI and the job, so a stop request from the terminal reaches the
    // running job.
    std::atomic<bool> stopRequest{false};
    JobSummary summary;
    TerminalUi ui(args->answers.Given(), stopRequest,
                  args->quiet ? TerminalUi::Display::kQuiet : TerminalUi::Display::kProgress);
    // false means the job never started, and summary.refusal tells why.
    if (!RunBatchJob(*settings, album, ui, stopRequest, &summary)) {
      PrintError(WhyNotStarted(summary, *settings));
      return kExitFailure;
    }
    // The progress display is finished before Report prints the summary.
    ui.Finish();
    return Report(summary, *settings, ui);
  };
}

}  // namespace zel::cli
