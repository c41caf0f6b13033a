// zelresize-cli remove ALBUM N...: takes items out of an album by their numbers.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/album_edit.h"
#include "cli/commands.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

// numbers are 1-based item numbers as typed. Repeats are allowed and removed later.
struct RemoveOptions {
  std::string album;
  std::vector<std::int64_t> numbers;
};

// Every number is checked before anything is removed, so one bad number changes nothing.
int Run(const RemoveOptions& options) {
  const std::unique_ptr<ArgumentAlbum> album = OpenForEditing(options.album);
  if (!album) return kExitFailure;
  ZelPictureDocument& document = album->Document();
  std::vector<std::uint32_t> indexes;
  for (const std::int64_t number : options.numbers) {
    const auto index = ItemIndex(document, Fill(Tr("item %1$s"), {std::to_string(number)}), number);
    if (!index) return kExitFailure;
    indexes.push_back(*index);
  }
  // Every number names the item as the album had it: the last goes first, and each once.
  std::sort(indexes.begin(), indexes.end(), std::greater<>());
  // After the descending sort, repeats sit next to each other, so unique drops them. For example,
  // "remove A 2 5 2" leaves indexes 4 and 1. Removing the highest index first keeps the lower ones
  // pointing at the same items.
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  for (const std::uint32_t index : indexes) {
    // A failed removal returns before SaveEdited, so the earlier removals stay in memory only.
    if (!document.RemoveItem(index)) {
      PrintError(Fill(Tr("%1$s: item %2$s could not be removed; nothing written"),
                      {options.album, std::to_string(index + 1)}));
      return kExitFailure;
    }
  }
  return SaveEdited(*album);
}

}  // namespace

// CLI11 fills the shared options when parsing, and the closure runs Run on them later.
RunCommand AddRemoveCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("remove", "Remove pictures from an album by their numbers");
  auto options = std::make_shared<RemoveOptions>();
  sub->add_option("ALBUM", options->album, "Zel album to change")->required();
  sub->add_option("N", options->numbers, "Numbers of the pictures to remove, from 1, as info shows")
      ->required();
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
