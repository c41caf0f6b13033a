// zelresize-cli set ALBUM: changes an album's title or cover, or an item's caption or
// TransformCode.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/album_edit.h"
#include "cli/commands.h"
#include "cli/option_checks.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// Values of the set subcommand, each optional left empty when not given. cover and item are wide
// signed numbers, so any typed value reaches ItemIndex, which does the range check.
struct SetOptions {
  std::string album;
  std::optional<std::string> title;
  std::optional<std::int64_t> cover;
  std::optional<std::int64_t> item;
  std::optional<std::string> caption;
  std::optional<std::int32_t> transform;
};

int Run(const SetOptions& options) {
  // CLI11's needs() makes --caption and --transform require --item, but not the reverse, so that
  // direction is checked here as a usage error.
  if (options.item && !options.caption && !options.transform) {
    PrintError(Tr("set: --item needs --caption or --transform"));
    return kExitUsage;
  }
  // With none of these there is nothing to change, and nothing is opened.
  if (!options.title && !options.cover && !options.item) {
    PrintError(
        Tr("set: nothing to change: give --title, --cover, or --item with --caption or "
           "--transform"));
    return kExitUsage;
  }
  std::optional<std::string> title;
  // Arguments are converted before the album is opened, so a usage error costs no file access.
  if (options.title) title = FromArgument(*options.title);
  std::optional<std::string> caption;
  if (options.caption) caption = FromArgument(*options.caption);

  const std::unique_ptr<ArgumentAlbum> album = OpenForEditing(options.album);
  // A null album means it could not be opened, and no change is attempted.
  if (!album) return kExitFailure;
  ZelPictureDocument& document = album->Document();
  if (title) document.SetTitle(*title);
  if (options.cover) {
    const auto cover =
        ItemIndex(document, "--cover " + std::to_string(*options.cover), *options.cover);
    if (!cover) return kExitFailure;
    document.SetCoverIndex(static_cast<std::int32_t>(*cover));
  }
  if (options.item) {
    const auto item = ItemIndex(document, "--item " + std::to_string(*options.item), *options.item);
    if (!item) return kExitFailure;
    // The caption is set first, and a failure there skips the transform. Returning before
    // SaveEdited drops every change made so far, title and cover included.
    if ((caption && !document.SetItemCaption(*item, *caption)) ||
        (options.transform && !document.SetTransformCode(*item, *options.transform))) {
      PrintError(Fill(Tr("%1$s: item %2$s could not be changed; nothing written"),
                      {options.album, std::to_string(*options.item)}));
      return kExitFailure;
    }
  }
  // The save's outcome is the exit status.
  return SaveEdited(*album);
}

}  // namespace

RunCommand AddSetCommand(CLI::App& app) {
  CLI::App* sub =
      app.add_subcommand("set", "Change an album's title or cover, or a picture's caption or turn");
  auto options = std::make_shared<SetOptions>();
  sub->add_option("ALBUM", options->album, "Zel album to change")->required();
  sub->add_option("--title", options->title, "New title of the album (\"\" for none)")
      ->option_text("TEXT");
  sub->add_option("--cover", options->cover, "Number of the cover picture, from 1")
      ->option_text("N");
  CLI::Option* item =
      sub->add_option("--item", options->item, "Number of the picture to change, from 1")
          ->option_text("N");
  sub->add_option("--caption", options->caption, "New caption of that picture (\"\" for none)")
      ->option_text("TEXT")
      ->needs(item);
  // The help's turns follow the codes 0 to 7, and WholeNumber refuses anything outside them.
  sub->add_option("--transform", options->transform,
                  "How the job turns that picture, 0 to 7: 0 as it is, 1 a quarter turn "
                  "clockwise, 2 a half turn, 3 a quarter turn counter-clockwise, 4 and 6 "
                  "mirrored along a diagonal, 5 mirrored left to right, 7 upside down")
      ->option_text("0-7")
      ->check(WholeNumber(0, 7))
      ->needs(item);
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
