// zelresize-cli new ALBUM.zel PICTURE...: an album of the pictures given, in the order given; a
// folder stands for its pictures in name order. Each picture's EXIF orientation becomes its
// TransformCode, so that the album shows it upright.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "album/zel_document.h"
#include "cli/album_edit.h"
#include "cli/commands.h"
#include "cli/output_target.h"
#include "cli/picture_list.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "imagein/plugin_host.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;
using cmdline::TrPlural;

namespace {

struct NewOptions {
  std::string album;
  std::vector<std::string> pictures;
  std::optional<std::string> title;
  std::optional<std::int64_t> cover;
  bool replace = false;
  bool recursive = false;
  bool ignoreOrientation = false;
};

int Run(const NewOptions& options) {
  // Neither another new album nor a change to the one being replaced comes in between.
  const HeldAlbumTarget held = HoldAlbumTarget(options.album, options.replace);
  const AlbumTarget& target = held.target;
  if (target.exit) return *target.exit;
  std::optional<std::string> title;
  if (options.title) title = FromArgument(*options.title);

  ScopedPlugins plugins;  // their formats count as pictures too
  const PictureList pictures = ListPictures(options.pictures, options.recursive);
  if (!pictures.error.empty()) {
    PrintError(NothingWritten(pictures.error));
    return kExitFailure;
  }
  AlbumMessages messages;  // outlives the document, which reports to it
  ZelPictureDocument document;
  document.SetNotifier(&messages);
  if (!AddPictures(document, pictures.paths, !options.ignoreOrientation)) {
    PrintError(Fill(Tr("%1$s: not enough memory for the album; nothing written"), {options.album}));
    return kExitFailure;
  }
  document.SetTitle(title.value_or(""));
  if (options.cover) {
    const auto cover =
        ItemIndex(document, "--cover " + std::to_string(*options.cover), *options.cover);
    if (!cover) return kExitFailure;
    document.SetCoverIndex(static_cast<std::int32_t>(*cover));
  }
  if (SaveAlbum(document, options.album, messages, target.path) != kExitSuccess)
    return kExitFailure;
  std::cout << Fill(TrPlural("Album %1$s: %2$s picture", "Album %1$s: %2$s pictures",
                             document.Count()),
                    {WithHostPath(document.GetFileName()), std::to_string(document.Count())})
            << LeftOutNote(pictures) << '\n'
            << std::flush;
  return kExitSuccess;
}

}  // namespace

RunCommand AddNewCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "new", "Make an album of pictures in the order given; a folder adds its pictures by name");
  auto options = std::make_shared<NewOptions>();
  sub->add_option("ALBUM", options->album, "Zel album to make (a name ending in .zel)")->required();
  sub->add_option("PICTURE", options->pictures,
                  "Pictures and folders of pictures (none: an empty album)");
  AddRecursiveFlag(*sub, options->recursive);
  AddIgnoreOrientationFlag(*sub, options->ignoreOrientation, " (default: each turned upright)");
  sub->add_option("--title", options->title, "Title of the album (default: none)")
      ->option_text("TEXT");
  sub->add_option("--cover", options->cover, "Number of the cover picture, from 1 (default 1)")
      ->option_text("N");
  sub->add_flag("--replace", options->replace,
                "Replace an album of that name (never a file that is not an album)");
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
