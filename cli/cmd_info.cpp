// zelresize-cli info ALBUM [--json]: what an album holds, as the main dialog loads it.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "album/picture_lookup.h"
#include "album/zel_document.h"
#include "cli/album_argument.h"
#include "cli/commands.h"
#include "cli/text_output.h"
#include "platform/host.h"

namespace zel::cli {
namespace {

struct InfoOptions {
  std::string album;
  bool json = false;
};

// The cover's item number, from 1 as the items are numbered; nullopt when the cover index names
// no item (an empty album, a damaged one).
std::optional<std::uint32_t> CoverNumber(const ZelPictureDocument& document) {
  const std::int32_t index = document.GetCoverIndex();
  if (index < 0 || static_cast<std::uint32_t>(index) >= document.Count()) return std::nullopt;
  return static_cast<std::uint32_t>(index) + 1;
}

// The items of an album that are known whole: a load that failed may have stopped inside the
// last item it began.
std::uint32_t CompleteItems(const ArgumentAlbum& album) {
  const std::uint32_t count = album.Document().Count();
  return album.Loaded() || count == 0 ? count : count - 1;
}

// Where the item's picture was found when the album has moved and it is not at its stored path.
std::optional<std::string> FoundElsewhere(const ZelPictureDocument& document, std::uint32_t i) {
  std::string found = LocateItemPicture(document, i);
  if (found == document.GetItemPath(i).value_or("")) return std::nullopt;
  return found;
}

void PrintText(const ZelPictureDocument& document, std::uint32_t items) {
  const std::optional<std::uint32_t> cover = CoverNumber(document);
  std::cout << "file: " << ForDisplay(document.GetFileName()) << '\n'
            << "title: " << ForDisplay(document.GetTitle()) << '\n'
            << "cover: " << (cover ? std::to_string(*cover) : std::string("none")) << '\n'
            << "items: " << items << '\n';
  // A reader that has gone (a closed pipe) needs no more.
  for (std::uint32_t i = 0; i < items && std::cout.good(); ++i) {
    std::cout << "item " << i + 1 << ": " << ForDisplay(document.GetItemPath(i).value_or(""))
              << '\n';
    if (const auto found = FoundElsewhere(document, i)) {
      std::cout << "  found at: " << ForDisplay(*found) << '\n';
    }
    std::cout << "  caption: " << ForDisplay(document.GetItemCaption(i).value_or("")) << '\n'
              << "  transform: " << document.GetTransformCode(i) << '\n';
  }
  std::cout << std::flush;
}

// One value as JSON; bytes without a UTF-8 form have already become U+FFFD.
std::string Json(const nlohmann::ordered_json& value, int indent) {
  std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string margin = "\n" + std::string(static_cast<std::size_t>(indent), ' ');
  for (std::size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + margin.size())) {
    text.replace(at, 1, margin);
  }
  return text;
}

// Written an item at a time, as one object indented as a whole dump would be: an album of a
// million items costs no more memory than its document.
void PrintJson(const ZelPictureDocument& document) {
  const std::optional<std::uint32_t> cover = CoverNumber(document);
  const nlohmann::ordered_json head = {
      {"file", AsUtf8(document.GetFileName())},
      {"title", AsUtf8(document.GetTitle())},
      {"cover", document.GetCoverIndex()},
      {"cover_no", cover ? nlohmann::ordered_json(*cover) : nlohmann::ordered_json(nullptr)}};
  std::cout << "{\n";
  for (const auto& [key, value] : head.items()) {
    std::cout << "  " << Json(key, 2) << ": " << Json(value, 2) << ",\n";
  }
  std::cout << "  \"items\": [";
  const std::uint32_t count = document.Count();
  // A reader that has gone (a closed pipe) needs no more.
  for (std::uint32_t i = 0; i < count && std::cout.good(); ++i) {
    const std::optional<std::string_view> path = document.GetItemPath(i);
    nlohmann::ordered_json item = {{"no", i + 1}, {"path", AsUtf8(path.value_or(""))}};
    const std::optional<std::string> found = FoundElsewhere(document, i);
    if (found) item["found"] = AsUtf8(*found);
    // Where the picture lies on this machine: where it was found, else where its path leads.
    const std::optional<std::string> hostPath = found  ? platform::HostPathOf(*found)
                                                : path ? platform::HostPathOf(*path)
                                                       : std::optional<std::string>();
    item["hostPath"] =
        hostPath ? nlohmann::ordered_json(*hostPath) : nlohmann::ordered_json(nullptr);
    item["caption"] = AsUtf8(document.GetItemCaption(i).value_or(""));
    item["transform"] = document.GetTransformCode(i);
    std::cout << (i == 0 ? "\n    " : ",\n    ") << Json(item, 4);
  }
  std::cout << (count == 0 ? "]\n}\n" : "\n  ]\n}\n") << std::flush;
}

}  // namespace

RunCommand AddInfoCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("info", "Print an album's title, cover and pictures");
  auto options = std::make_shared<InfoOptions>();
  sub->add_option("ALBUM", options->album, "Zel album or GFI index file")->required();
  sub->add_flag("--json", options->json, "Print one JSON object");

  return [options]() {
    ArgumentAlbum album(options->album);
    // JSON is one whole object or nothing. As text, what was read whole is shown even when the
    // album is not: the header once an item follows it, and every item but one cut short.
    if (options->json) {
      if (album.Loaded()) PrintJson(album.Document());
    } else if (album.Loaded() || album.Document().Count() > 0) {
      PrintText(album.Document(), CompleteItems(album));
    }
    if (album.Loaded()) return kExitSuccess;
    PrintError(album.Failure());
    return kExitFailure;
  };
}

}  // namespace zel::cli
