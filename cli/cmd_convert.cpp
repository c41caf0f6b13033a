// zelresize-cli convert IN OUT: loads an album (GFI index file or Zel file) and saves it as a Zel
// file.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "album/zel_document.h"
#include "cli/album_argument.h"
#include "cli/album_edit.h"
#include "cli/commands.h"
#include "cli/output_target.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "platform/host.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

namespace {

struct ConvertOptions {
  std::string in;
  std::string out;
  bool replace = false;
};

int Run(const ConvertOptions& options) {
  // Nothing else is written at OUT meanwhile.
  const HeldAlbumTarget held = HoldAlbumTarget(options.out, options.replace);
  const AlbumTarget& target = held.target;
  if (target.exit) return *target.exit;
  const std::string in = FromArgument(options.in);
  // However it is spelled or linked, the album read is never the file written: a save that failed
  // halfway would leave neither.
  const auto inIdentity = platform::IdentityOf(in);
  if (inIdentity && inIdentity == platform::IdentityOf(target.path)) {
    PrintError(NothingWritten(Fill(Tr("%1$s: that is the album %2$s itself; give another name"),
                                   {options.out, options.in})));
    return kExitFailure;
  }
  // An album that was not read whole is not written: saving it could replace a good file with
  // part of one.
  ArgumentAlbum album(options.in, in);
  if (!album.Loaded()) {
    PrintError(album.Failure(/*nothingWritten=*/true));
    return kExitFailure;
  }
  return SaveAlbum(album.Document(), options.out, album.Messages(), target.path);
}

}  // namespace

RunCommand AddConvertCommand(CLI::App& app) {
  CLI::App* sub =
      app.add_subcommand("convert", "Save an album (GFI index file or Zel file) as a Zel file");
  auto options = std::make_shared<ConvertOptions>();
  sub->add_option("IN", options->in, "Zel album or GFI index file to read")->required();
  sub->add_option("OUT", options->out, "Zel file to write (a new name ending in .zel)")->required();
  sub->add_flag("--replace", options->replace,
                "Replace an album of that name (never a file that is not an album, nor IN)");
  return [options]() { return Run(*options); };
}

}  // namespace zel::cli
