// zelresize-cli title ALBUM: the album's title and cover picture, as the open-album dialog reads
// them.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "album/title_reader.h"
#include "cli/commands.h"
#include "cli/text_output.h"
#include "platform/host.h"

namespace zel::cli {

RunCommand AddTitleCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("title", "Print an album's title and cover picture");
  auto album = std::make_shared<std::string>();
  sub->add_option("ALBUM", *album, "Zel album or GFI index file")->required();

  // The title and cover lines are printed even when reading fails, leaving whatever was read, or
  // empty strings. Only kDone exits with success; any other result adds the file's path problem or
  // the load failure on standard error.
  return [album]() {
    const std::string fileName = FromArgument(*album);
    std::string title;
    std::string cover;
    // kMaxPath bounds the cover path that is read.
    const AlbumResult found = ReadZelTitle(fileName, &cover, &title, platform::kMaxPath);
    std::cout << "title: " << ForDisplay(title) << '\n'
              << "cover: " << ForDisplay(cover) << '\n'
              << std::flush;
    if (found == AlbumResult::kDone) return kExitSuccess;
    PrintError(*album + ": " + PathProblemOr(fileName, DescribeLoadFailure(found)));
    return kExitFailure;
  };
}

}  // namespace zel::cli
