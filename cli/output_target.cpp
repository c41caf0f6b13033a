/*
 * Checks a name the user typed for an output before anything is written. RefuseOtherCase reports a
 * usage error when the name is on disk only in other letter case. CheckAlbumTarget runs its checks
 * in a fixed order: the .zel ending, the letter case, the disk spelling through StoredPath, and
 * then what already stands at that path. A set exit in the result means the reason has already
 * been printed.
 */
#include "cli/output_target.h"

#include <cstdint>

#include "album/album_path.h"
#include "cli/album_edit.h"
#include "cli/command.h"
#include "cli/picture_list.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "platform/host.h"
#include "platform/typed_spelling.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

std::optional<int> RefuseOtherCase(std::string_view what, std::string_view path) {
  const std::optional<std::string> onDisk = platform::OtherCaseOnDisk(path);
  // If nothing is on disk in other letter case, there is no objection.
  if (!onDisk) return std::nullopt;
  PrintError(NothingWritten(
      Fill(Tr("%1$s: only %2$s exists, in other letter case, which is another name here"),
           {what, WithHostPath(*onDisk)})));
  return kExitUsage;
}

AlbumTarget CheckAlbumTarget(std::string_view argument, bool replace) {
  const std::string typed = FromArgument(argument);
  // A name without .zel gives kExitFailure, not kExitUsage.
  if (!IsAlbumPath(typed)) {
    PrintError(Fill(Tr("%1$s: an album's name ends in .zel; nothing written"), {argument}));
    return {{}, kExitFailure};
  }
  if (const auto refused = RefuseOtherCase(argument, typed)) return {{}, refused};
  // StoredPath gives the disk's spelling; if it fails, the typed text is used.
  AlbumTarget target{StoredPath(argument).value_or(typed), std::nullopt};
  const std::uint32_t attributes = platform::GetAttributes(target.path);
  // When no attributes can be read, nothing is taken to stand there, and the target is accepted.
  if (attributes == platform::kInvalidAttributes) return target;
  std::string refusal;
  // A folder is refused even with --replace.
  if ((attributes & platform::kAttrDirectory) != 0) {
    refusal = Tr("a folder has that name");
  } else if (!replace) {
    refusal = Tr("the file exists already (--replace replaces an album)");
  } else if (!IsZelFile(target.path)) {
    refusal = Tr("the file is not a Zel album, which --replace alone may replace");
  }
  if (refusal.empty()) return target;
  PrintError(NothingWritten(std::string(argument) + ": " + refusal));
  target.exit = kExitFailure;
  return target;
}

}  // namespace zel::cli
