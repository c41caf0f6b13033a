#include "job/parallel_pictures.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "album/picture_lookup.h"
#include "imageproc/resample.h"
#include "job/memory_budget.h"
#include "job/output_path.h"
#include "platform/path_routines.h"

namespace zel {
namespace {

// How long the calling thread waits for news of the picture in turn before it hands pending input
// to the UI all the same.
constexpr std::chrono::milliseconds kPollInterval{50};

// What the calling thread learns of a picture while it is made.
struct Slot {
  std::vector<std::string> steps;  // the texts of the steps it began, in order
  int barTotal = -1;               // the bar of the last step; -1 while it has none
  int barPosition = 0;
  bool done = false;
  MadePicture made;  // filled when done
};

// What a worker needs of an album item.
struct Order {
  std::uint32_t item = 0;
  std::string path;
  int transformCode = 0;
  std::string caption;
};

// Shared by the calling thread and the workers; every member is guarded by `mutex`, and
// `abandon` is also read without it.
struct Board {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Slot> ring;            // the pictures from `head` on, item i in ring[i % ring.size()]
  std::uint32_t head = 0;            // the picture handed over next
  std::uint32_t next = 0;            // the picture started next
  std::atomic<bool> abandon{false};  // the run ends: no picture starts, those made stop
  std::exception_ptr failure;
};

// The front end of one picture's steps: keeps its steps and bar for the calling thread, which
// shows them when the picture's turn comes; shows nothing itself.
class WorkerUi final : public JobUi {
 public:
  WorkerUi(Board& board, Slot& slot) : board_(board), slot_(slot) {}

  bool AskYesNo(std::string_view, std::string_view, const ExistingFiles&) override { return false; }
  void OpenProgress(std::string_view) override {}
  void CloseProgress() override {}
  void ShowStatus(const JobStatus& status) override {
    {
      std::lock_guard lock(board_.mutex);
      slot_.steps.emplace_back(status.step);
      slot_.barTotal = -1;
    }
    board_.changed.notify_all();
  }
  void SetBarRange(int total) override {
    std::lock_guard lock(board_.mutex);
    slot_.barTotal = total;
    slot_.barPosition = 0;
  }
  void SetBarPosition(int position) override {
    std::lock_guard lock(board_.mutex);
    slot_.barPosition = position;
  }
  void HoldFinalStatus() override {}
  void ShowError(std::string_view, std::string_view) override {}

 private:
  Board& board_;
  Slot& slot_;
};

class Workshop {
 public:
  Workshop(const JobSettings& settings, const ZelPictureDocument& album, std::uint32_t jobs,
           const std::atomic<bool>& stopRequest)
      : settings_(settings),
        album_(album),
        count_(album.Count()),
        stopRequest_(stopRequest),
        budget_(MemoryBudgetOf(settings)),
        stagingFolder_(platform::DirectoryOfPath(MakeOutputPath(settings, 0))) {
    const std::uint32_t workers = std::clamp(jobs, 1u, std::max(count_, 1u));
    // Each picture's resampler gets its share of the processors.
    resampleThreads_ = static_cast<int>(std::max(1u, platform::UsableProcessors() / workers));
    board_.ring.resize(std::min<std::uint64_t>(std::uint64_t{2} * workers, std::max(count_, 1u)));
    try {
      for (std::uint32_t w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer threads will do; with none, Started tells the caller to make the pictures itself.
    }
  }

  ~Workshop() { Finish(); }
  Workshop(const Workshop&) = delete;
  Workshop& operator=(const Workshop&) = delete;

  bool Started() const { return !threads_.empty(); }

  // Hands every picture over in item order; true when the stop request ended the run.
  bool HandOver(JobProgress& progress, const PictureHandover& handOver) {
    for (std::uint32_t i = 0; i < count_; ++i) {
      progress.SetStepPrefix(i + 1, count_, album_.GetItemPath(i).value_or(""));
      Slot& slot = board_.ring[i % board_.ring.size()];
      if (!AwaitInTurn(progress, slot)) return true;
      // Done, the slot is the calling thread's until the head moves on.
      handOver(i, slot.made);
      MadePicture leftover;  // what the handover left, removed once the lock is let go
      {
        std::lock_guard lock(board_.mutex);
        // Emptied before the head moves on: until a worker starts the picture that takes the
        // slot next, the slot must not say that picture is done.
        leftover = std::move(slot.made);
        slot = Slot{};
        ++board_.head;
      }
      board_.changed.notify_all();
      if (progress.StopRequested()) return true;
    }
    return false;
  }

  // Ends the run and waits for the workers; the first exception a worker threw, if any.
  std::exception_ptr Finish() {
    {
      std::lock_guard lock(board_.mutex);
      board_.abandon = true;
    }
    board_.changed.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    return board_.failure;
  }

 private:
  bool Ending() const { return board_.abandon || stopRequest_; }

  void Work() {
    const ResampleThreadLimit limit(resampleThreads_);
    for (;;) {
      Order order;
      Slot* slot = nullptr;
      {
        std::unique_lock lock(board_.mutex);
        board_.changed.wait(lock, [&] {
          return Ending() || board_.next >= count_ ||
                 board_.next - board_.head < board_.ring.size();
        });
        if (Ending() || board_.next >= count_) return;
        order = OrderOf(board_.next);
        // Emptied when its last picture was handed over.
        slot = &board_.ring[board_.next % board_.ring.size()];
        ++board_.next;
      }
      Make(order, *slot);
    }
  }

  Order OrderOf(std::uint32_t item) const {
    return {item, LocateItemPicture(album_, item), album_.GetTransformCode(item),
            std::string(album_.GetItemCaption(item).value_or(""))};
  }

  void Make(const Order& order, Slot& slot) {
    WorkerUi ui(board_, slot);
    // The stop request reaches the steps directly, and so does the end of the run.
    JobProgress progress(ui, stopRequest_, &board_.abandon);
    progress.SetStepPrefix(order.item + 1, count_);
    MadePicture made;
    int reserveError = 0;
    try {
      // Admitted in item order by what its header says it will hold, before anything is decoded.
      const std::uint64_t cost = EstimatePictureMemory(settings_, order.path, order.transformCode);
      if (!budget_.Admit(order.item, cost, [this] { return Ending(); })) return;
      const struct Admitted {
        MemoryBudget& budget;
        std::uint64_t cost;
        ~Admitted() { budget.Release(cost); }
      } admitted{budget_, cost};
      made.outcome =
          ProducePicture(progress, settings_, order.path, order.transformCode, order.caption, [&] {
            made.file = platform::StagedFile::Reserve(stagingFolder_);
            reserveError = made.file.LastError();
            return made.file.Path();
          });
    } catch (...) {
      {
        std::lock_guard lock(board_.mutex);
        if (!board_.failure) board_.failure = std::current_exception();
        board_.abandon = true;
        slot.done = true;
      }
      board_.changed.notify_all();
      return;
    }
    if (!made.outcome.written) {
      made.file = {};
      // Without a file to write to, the writer could not say why; the reservation can.
      if (reserveError != 0 && made.outcome.write == WriteResult::kCannotCreate) {
        made.outcome.write.systemError = reserveError;
      }
    }
    {
      std::lock_guard lock(board_.mutex);
      slot.made = std::move(made);
      slot.done = true;
    }
    board_.changed.notify_all();
  }

  // Shows every step of the picture in turn, in order, as they come, until it is made: true.
  // False when the job must stop first, or a worker failed: the picture is given up.
  bool AwaitInTurn(JobProgress& progress, Slot& slot) {
    std::size_t shownSteps = 0;
    int shownTotal = -1;
    int shownPosition = 0;
    for (;;) {
      std::vector<std::string> steps;
      int total = 0;
      int position = 0;
      bool done = false;
      {
        std::unique_lock lock(board_.mutex);
        board_.changed.wait_for(lock, kPollInterval, [&] {
          return slot.done || board_.failure || slot.steps.size() != shownSteps;
        });
        if (board_.failure) return false;
        steps.assign(slot.steps.begin() + static_cast<std::ptrdiff_t>(shownSteps),
                     slot.steps.end());
        total = slot.barTotal;
        position = slot.barPosition;
        done = slot.done;
      }
      bool shown = false;
      bool stop = false;
      for (const std::string& step : steps) {
        ++shownSteps;
        shownTotal = -1;
        shown = true;
        if (progress.ShowStep(step) == 1) return false;
      }
      if (total >= 0 && total != shownTotal) {
        stop |= JobProgress::GuiProgress(0, total, progress.UserData()) == 1;
        shownTotal = total;
        shownPosition = 0;
        shown = true;
      }
      if (total >= 0 && position != shownPosition) {
        stop |= JobProgress::GuiProgress(position, total, progress.UserData()) == 1;
        shownPosition = position;
        shown = true;
      }
      if (!shown) stop = progress.Poll() == 1;
      if (stop) return false;
      if (done) return true;
    }
  }

  const JobSettings& settings_;
  const ZelPictureDocument& album_;
  const std::uint32_t count_;
  const std::atomic<bool>& stopRequest_;
  MemoryBudget budget_;
  const std::string stagingFolder_;
  int resampleThreads_ = 1;
  Board board_;
  std::vector<std::thread> threads_;
};

}  // namespace

ParallelRun MakePicturesInParallel(JobProgress& progress, const JobSettings& settings,
                                   const ZelPictureDocument& album, std::uint32_t jobs,
                                   const std::atomic<bool>& stopRequest,
                                   const PictureHandover& handOver) {
  Workshop workshop(settings, album, jobs, stopRequest);
  if (!workshop.Started()) return ParallelRun::kNotStarted;
  const bool stopped = workshop.HandOver(progress, handOver);
  if (const std::exception_ptr failure = workshop.Finish()) std::rethrow_exception(failure);
  return stopped ? ParallelRun::kStopped : ParallelRun::kDone;
}

}  // namespace zel
