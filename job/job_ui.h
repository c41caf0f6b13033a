// What the batch job needs from whoever shows it to a person. The GUI implements it with Qt
// windows and its event loop, the command line with the terminal. Every text is CP932.
#pragma once

#include <string_view>

#include "album/notifier.h"

namespace zel {

// Album errors of the job's save reach the user through ShowError (AlbumNotifier).
class JobUi : public AlbumNotifier {
 public:
  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(std::string_view text, std::string_view caption) = 0;

  // The progress display opens showing `text` ("処理を開始します。") and closes after the job.
  virtual void OpenProgress(std::string_view text) = 0;
  virtual void CloseProgress() = 0;
  // The status line: the picture counter and the current step.
  virtual void ShowStatus(std::string_view statusLine) = 0;
  // The bar of the current step: a new range with the position at 0, or a new position.
  virtual void SetBarRange(int total) = 0;
  virtual void SetBarPosition(int position) = 0;

  // Keeps the final status line in view before the display closes (the GUI waits a second with
  // BusyWait).
  virtual void HoldFinalStatus() = 0;

  // Handles whatever input is waiting, without waiting for more; the stop button sets the
  // application's stop request from here. True when the program is asked to quit.
  virtual bool PumpMessages() = 0;
};

}  // namespace zel
