/*
 * Turns the batch job's and the album's texts into the lines the terminal prints. Two tables pair
 * each known job text, and each album message kind, with an English text marked by TrLater, and Tr
 * looks that text up in the catalogue of this run only when the line is built. AlbumMessage
 * matches a message by its prefix and keeps its tail, while JobText matches a whole text; anything
 * neither table knows is shown as it is, through ForDisplay. StatusLine and OverwriteQuestion then
 * fill counts and file names into translated patterns with Fill.
 */
#include "cli/job_wording.h"

#include <utility>

#include "album/notifier.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "job/job_texts.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;
using cmdline::TrLater;
using cmdline::TrPlural;

namespace {

// The English text each of the job's Japanese texts is shown as; the catalogue gives them back
// in Japanese.
constexpr std::pair<std::string_view, const char*> kEnglishJobTexts[] = {
    {job_text::kStepLoad, TrLater("Reading file")},
    {job_text::kStepTransform, TrLater("Turning")},
    {job_text::kStepResize, TrLater("Resizing")},
    {job_text::kStepSave, TrLater("Saving file")},
    {job_text::kStepFinished, TrLater("Finished.")},
    {job_text::kProgressStarting, TrLater("Starting.")},
    {job_text::kOutputFolderBusy,
     TrLater("Another job is writing into the output folder. Try again when it has finished.")},
    {job_text::kOutputNumbersPastLimit,
     TrLater("The output file numbers would pass 99999. Choose a smaller start number.")},
    {job_text::kOutputIsSource,
     TrLater("The output files would overwrite the album's own pictures. Choose another output "
             "folder or file name.")},
    {job_text::kOutputHeld,
     TrLater("Folders, pipes, sockets or devices hold output file names. Move them, or choose "
             "another output folder or file name.")},
};

// The same for the album's messages, which begin with what failed.
constexpr std::pair<ParamMessage, const char*> kEnglishAlbumMessages[] = {
    {ParamMessage::kImageLoadField, TrLater("Reading an album record failed. ParamNo:")},
    {ParamMessage::kImageSave, TrLater("Storing an album record failed. ParamNo:")},
    {ParamMessage::kFileReadField, TrLater("Reading the Zel file failed. ParamNo:")},
    {ParamMessage::kFileWrite, TrLater("Writing the Zel file failed. ParamNo:")},
};

}  // namespace

// Replaces the first table prefix the message begins with by its translated English and keeps the
// rest, such as the number after the prefix, as display text.
std::string AlbumMessage(std::string_view text) {
  for (const auto& [id, english] : kEnglishAlbumMessages) {
    const std::string_view prefix = ParamMessagePrefix(id);
    if (text.starts_with(prefix)) return Tr(english) + ForDisplay(text.substr(prefix.size()));
  }
  return ForDisplay(text);
}

// Only an exact match is translated; a job text with anything added falls through unchanged.
std::string JobText(std::string_view jobText) {
  for (const auto& [japanese, english] : kEnglishJobTexts) {
    if (japanese == jobText) return Tr(english);
  }
  return ForDisplay(jobText);
}

std::string StatusLine(const JobStatus& status) {
  // Before any picture is counted, the line is the step alone, without a counter.
  if (status.picture == 0) return JobText(status.step);
  // The last line is about the job, not its last picture.
  if (!status.source.empty() && status.step != job_text::kStepFinished) {
    // E.g. picture 3 of 10, source a.jpg, step kStepResize gives "(3/10)  a.jpg  Resizing" in
    // English.
    return Fill(Tr("(%1$s/%2$s)  %3$s  %4$s"),
                {std::to_string(status.picture), std::to_string(status.count),
                 ForDisplay(status.source), JobText(status.step)});
  }
  // An empty source or the finished step drops the source name, leaving e.g. "(10/10)  Finished.".
  return Fill(Tr("(%1$s/%2$s)  %3$s"),
              {std::to_string(status.picture), std::to_string(status.count), JobText(status.step)});
}

// The counts and names are turned into text once, because all three questions below use them.
std::string OverwriteQuestion(const ExistingOutputs& outputs) {
  const ExistingFiles& pictures = outputs.pictures;
  const std::string existing = std::to_string(pictures.existing);
  const std::string names = std::to_string(pictures.names);
  const std::string example = ForDisplay(pictures.example);
  const std::string album = ForDisplay(outputs.album);
  // With no picture files in the way, only the album is asked about.
  if (pictures.existing == 0) return Fill(Tr("The album %1$s exists: overwrite it?"), {album});
  if (outputs.album.empty()) {
    // TrPlural chooses by the number of existing files: 1 of 20 gives "1 of 20 output files
    // exists: a.jpg. Overwrite it?", and 3 of 20 gives the plural form with "e.g. a.jpg".
    return Fill(
        TrPlural("%1$s of %2$s output files exists: %3$s. Overwrite it?",
                 "%1$s of %2$s output files exist, e.g. %3$s: overwrite them?", pictures.existing),
        {existing, names, example});
  }
  // Both the pictures and the album exist, so one question names them together.
  return Fill(TrPlural("%1$s of %2$s output files exists, %3$s, and so does the album %4$s: "
                       "overwrite them?",
                       "%1$s of %2$s output files exist, e.g. %3$s, and so does the album %4$s: "
                       "overwrite them?",
                       pictures.existing),
              {existing, names, example, album});
}

}  // namespace zel::cli
