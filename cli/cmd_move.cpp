// zelresize-cli move ALBUM FROM TO: puts a picture of an album at another place in its order.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/album_edit.h"
#include "cli/commands.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// from and to are 1-based numbers as typed. Both are required, so the zero defaults are always
// overwritten.
struct MoveOptions {
  std::string album;
  std::int64_t from = 0;
  std::int64_t to = 0;
};

int Run(const MoveOptions& options) {
  const std::unique_ptr<ArgumentAlbum> album = OpenForEditing(options.album);
  if (!album) return kExitFailure;
  ZelPictureDocument& document = album->Document();
  // Both numbers are checked before anything moves, so one bad number leaves the album unchanged.
  const auto from = ItemIndex(document, "FROM " + std::to_string(options.from), options.from);
  if (!from) return kExitFailure;
  const auto to = ItemIndex(document, "TO " + std::to_string(options.to), options.to);
  if (!to) return kExitFailure;
  // The pictures between the two places close up behind it.
  const bool moved = *from < *to ? RotateItems(document, *from, *from + 1, *to + 1)
                                 : RotateItems(document, *to, *from, *from + 1);
  // Going forward, item 2 to 4 rotates indexes 1 to 3, so items 3 and 4 become 2 and 3. Going
  // back, item 4 to 2 brings index 3 in front of indexes 1 and 2. If FROM equals TO, the range
  // before the middle is empty.
  if (!moved) {
    PrintError(
        Fill(Tr("%1$s: the pictures could not be reordered; nothing written"), {options.album}));
    return kExitFailure;
  }
  // A failed reorder returns before this line, so the file is saved only after a successful move.
  return SaveEdited(*album);
}

}  // namespace

// The shared options are filled by parsing and read when the closure runs.
RunCommand AddMoveCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "move", "Move a picture of an album to another place; the others keep their order");
  auto options = std::make_shared<MoveOptions>();
  sub->add_option("ALBUM", options->album, "Zel album to change")->required();
  sub->add_option("FROM", options->from, "Number of the picture to move, from 1")->required();
  sub->add_option("TO", options->to, "Number it has afterwards")->required();
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
