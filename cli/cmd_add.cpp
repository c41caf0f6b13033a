// zelresize-cli add ALBUM PICTURE... [--at N]: more pictures for an album, at the end or from
// item N on, each turned upright by its EXIF orientation as `new` does.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/album_edit.h"
#include "cli/commands.h"
#include "cli/picture_list.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "imagein/plugin_host.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;
using cmdline::TrPlural;

namespace {

// Filled by CLI11 when the arguments are parsed and read by Run afterwards. at keeps the number
// exactly as typed, and when it is empty the pictures go after the last item.
struct AddOptions {
  std::string album;
  std::vector<std::string> pictures;
  std::optional<std::int64_t> at;
  bool recursive = false;
  bool ignoreOrientation = false;
};

// Resolves --at and lists the pictures before the album is changed. The pictures are then appended
// and rotated into place, and the album is saved only if every step succeeded.
int Run(const AddOptions& options) {
  ScopedPlugins plugins;  // their formats count as pictures too
  const std::unique_ptr<ArgumentAlbum> album = OpenForEditing(options.album);
  if (!album) return kExitFailure;
  ZelPictureDocument& document = album->Document();
  // Items from index before up to the new Count() are the ones this run appends.
  const std::uint32_t before = document.Count();
  std::uint32_t at = before;
  if (options.at) {
    // One past the last item is the end.
    if (*options.at != std::int64_t{before} + 1) {
      // One past the last item is never sent to ItemIndex. With 5 items, --at 6 leaves at at 5,
      // which is the same as appending.
      const auto index = ItemIndex(document, "--at " + std::to_string(*options.at), *options.at);
      if (!index) return kExitFailure;
      at = *index;
    }
  }
  // A listing error stops the run before the document is touched.
  const PictureList pictures = ListPictures(options.pictures, options.recursive);
  if (!pictures.error.empty()) {
    PrintError(NothingWritten(pictures.error));
    return kExitFailure;
  }
  // AddPictures appends at the end. RotateItems(at, before, end) then brings the new range to
  // index at, and the old items from at onward follow it. For example, with 5 items, 2 new ones
  // and --at 2, the new pictures become items 2 and 3 and the old items 2 to 5 become 6 to 9.
  if (!AddPictures(document, pictures.paths, !options.ignoreOrientation) ||
      !RotateItems(document, at, before, document.Count())) {
    PrintError(
        Fill(Tr("%1$s: the album could not take the pictures; nothing written"), {options.album}));
    return kExitFailure;
  }
  // The summary is printed only when the save succeeds. Its plural form follows the album's new
  // total, not the number of pictures added.
  const int status = SaveEdited(*album);
  if (status == kExitSuccess) {
    std::cout << Fill(TrPlural("Album %1$s: %2$s added, %3$s picture",
                               "Album %1$s: %2$s added, %3$s pictures", document.Count()),
                      {WithHostPath(document.GetFileName()), std::to_string(pictures.paths.size()),
                       std::to_string(document.Count())})
              << LeftOutNote(pictures) << '\n'
              << std::flush;
  }
  return status;
}

}  // namespace

// options is shared by the CLI11 bindings and the returned closure. Parsing fills it, and the
// closure runs Run on it later.
RunCommand AddAddCommand(CLI::App& app) {
  CLI::App* sub =
      app.add_subcommand("add", "Add pictures to an album; a folder adds its pictures by name");
  auto options = std::make_shared<AddOptions>();
  sub->add_option("ALBUM", options->album, "Zel album to change")->required();
  sub->add_option("PICTURE", options->pictures, "Pictures and folders of pictures")->required();
  sub->add_option("--at", options->at,
                  "Number the first new picture takes, from 1; the pictures from there on follow "
                  "the new ones (default: after the last)")
      ->option_text("N");
  AddRecursiveFlag(*sub, options->recursive);
  AddIgnoreOrientationFlag(*sub, options->ignoreOrientation,
                           " (default: each new picture turned upright; the album's own pictures "
                           "keep their codes)");
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
