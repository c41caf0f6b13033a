// zelresize-cli convert IN OUT: loads an album (GFI index file or Zel file) and saves it as a Zel
// file.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "album/zel_document.h"
#include "cli/album_argument.h"
#include "cli/album_edit.h"
#include "cli/commands.h"
#include "cli/text_output.h"

namespace zel::cli {
namespace {

struct ConvertOptions {
  std::string in;
  std::string out;
};

}  // namespace

RunCommand AddConvertCommand(CLI::App& app) {
  CLI::App* sub =
      app.add_subcommand("convert", "Save an album (GFI index file or Zel file) as a Zel file");
  auto options = std::make_shared<ConvertOptions>();
  sub->add_option("IN", options->in, "Zel album or GFI index file to read")->required();
  sub->add_option("OUT", options->out, "Zel file to write")->required();

  return [options]() {
    // An album that was not read whole is not written: saving it could replace a good file with
    // part of one (IN and OUT may be the same file).
    ArgumentAlbum album(options->in);
    if (!album.Loaded()) {
      PrintError(album.Failure(/*nothingWritten=*/true));
      return kExitFailure;
    }
    return SaveAlbum(album.Document(), options->out, album.Messages(), FromArgument(options->out));
  };
}

}  // namespace zel::cli
