// What the batch job needs from whoever shows it to a person. The GUI implements it with Qt
// windows, the command line with the terminal. The job never waits for a person's input through
// it except for a question: a stop button or a signal sets the job's stop request, which the job
// reads on its own. Every text is CP932.
#pragma once

#include <cstdint>
#include <string_view>

#include "album/notifier.h"
#include "job/job_texts.h"

namespace zel {

// The files an overwrite question is about: how many of the names in question exist, and the
// first of them, so that a front end can name them.
struct ExistingFiles {
  std::uint32_t existing = 0;
  std::uint32_t names = 0;   // the names the job could write (1 for the album)
  std::string_view example;  // the first name that exists, CP932
};

// What of a job's outputs exists before it writes anything.
struct ExistingOutputs {
  ExistingFiles pictures;  // existing is 0 when no output picture's name is taken
  std::string_view album;  // the new album's path, CP932, when something has its name; else empty
};

// What the status line of the progress display says.
struct JobStatus {
  std::string_view line;  // as shown: the picture counter and the step, "（2/5）  縮小処理中"
  std::uint32_t picture = 0;  // the counter: the picture, from 1; 0 when the line has no counter
  std::uint32_t count = 0;    // the pictures of the album
  std::string_view step;      // the step's text alone (job_texts.h)
  std::string_view source;    // the picture's file name, CP932; empty when there is no counter
};

// Album errors of the job's save reach the user through ShowError (AlbumNotifier).
class JobUi : public AlbumNotifier {
 public:
  // An overwrite question with Yes and No buttons; true for Yes. `text` and `caption` are the
  // question as a message box shows it.
  virtual bool AskYesNo(std::string_view text, std::string_view caption,
                        const ExistingFiles& files) = 0;

  // Whether the outputs that exist may be overwritten; asked once, before anything is written,
  // when something exists. The desktop program asks its two questions, the pictures' first, and
  // stops at the first No; a front end that can name every file at once asks one question.
  virtual bool AskOverwrite(const ExistingOutputs& outputs) {
    if (outputs.pictures.existing > 0 &&
        !AskYesNo(job_text::kAskOverwriteOutput, job_text::kCaptionExistSameFile,
                  outputs.pictures)) {
      return false;
    }
    return outputs.album.empty() ||
           AskYesNo(job_text::kAskOverwriteAlbum, job_text::kCaptionExistSameZelFile,
                    ExistingFiles{1, 1, outputs.album});
  }

  // The progress display opens showing `text` ("処理を開始します。") and closes after the job.
  virtual void OpenProgress(std::string_view text) = 0;
  virtual void CloseProgress() = 0;
  virtual void ShowStatus(const JobStatus& status) = 0;
  // The bar of the current step: a new range with the position at 0, or a new position.
  virtual void SetBarRange(int total) = 0;
  virtual void SetBarPosition(int position) = 0;

  // Keeps the final status line in view before the display closes (the desktop program's job
  // thread waits a second with BusyWait while its window stays live).
  virtual void HoldFinalStatus() = 0;
};

}  // namespace zel
