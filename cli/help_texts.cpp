/*
 * Returns the fixed help texts that subcommands such as resize append to their footers. Each is a
 * literal ending in a newline, so they can be joined with "\n" as resize does, and none goes
 * through Tr.
 */
#include "cli/help_texts.h"

namespace zel::cli {

std::string TransformCodesHelp() {
  // These eight codes are the range that set's --transform accepts.
  return "Transform codes: each picture of an album has one, and is turned by it before it\n"
         "is resized.\n"
         "  0  unchanged\n"
         "  1  turned 90 degrees clockwise\n"
         "  2  turned 180 degrees\n"
         "  3  turned 90 degrees counter-clockwise\n"
         "  4  mirrored about the diagonal from the top-left corner\n"
         "  5  mirrored left to right\n"
         "  6  mirrored about the diagonal from the top-right corner\n"
         "  7  flipped upside down\n";
}

std::string DrivesHelp() {
  return "Drives: albums name their pictures by Windows paths such as C:\\photos\\a.jpg,\n"
         "of at most 259 bytes. Z: is this machine's root folder (/); remember more\n"
         "letters with 'zelresize-cli drive C /mnt/c' (both programs read them at every\n"
         "start), or map them for one run with --drive C=/mnt/c (repeatable,\n"
         "before or after the command) or the environment variable\n"
         "ZELRESIZE_DRIVES=\"C=/mnt/c;D=/data\". A path that begins with / is a path of\n"
         "this machine. An album that was moved with its pictures finds them under its\n"
         "new folder.\n";
}

std::string ExitStatusHelp() {
  // Stopping still writes the album of the pictures already saved, which is why Report checks the
  // album even after a stop.
  return "Exit status: 0 done; 1 a failure, told on standard error; 2 a usage error,\n"
         "nothing done; 130 stopped by Ctrl-C, SIGTERM or SIGHUP (a job still writes the\n"
         "album of the pictures it wrote).\n";
}

}  // namespace zel::cli
