#pragma once
// BatchRunner: one batch of encoder tasks for the main window and the
// command line alike. It adds the tasks (and takes back a task whose output
// cannot be set), gives each task's frame hooks an immutable snapshot of
// its item's choices, decides how many run at once, starts, stops, waits,
// and turns the encoder's news into per-task outcomes for a BatchEvents
// sink. It knows no window: the main window's RunController presents it,
// the command line prints it.
//
// Threads: Add, SetChoices, Start, Clear and Reset come from one
// controlling thread; Stop and Wait from any. The sink is called on the
// encoder's threads (see ff_encoder.h), the window re-posts to its own.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "conversion/effects_hook.h"
#include "conversion/subtitle_hook.h"
#include "conversion/task_build.h"
#include "engine/encoder_types.h"

namespace engine {
class TFFEncoder;
}

namespace conversion {

// How one task ended. Partial: it finished but holds less than it was
// asked for (the source ended early), by more than containers round.
enum class TaskEnd { Done, Partial, Failed, Stopped };

struct TaskOutcome {
  TaskEnd End = TaskEnd::Stopped;
  std::string Output;                       // the output file: as written once finished, else as planned
  std::string Note;                         // ResultText of the task
  std::string Error;                        // why it failed
  int64_t WrittenUs = -1, ExpectedUs = -1;  // see engine::TTaskResult
  bool Finished() const { return End == TaskEnd::Done || End == TaskEnd::Partial; }
};

TaskEnd EndOf(const engine::TTaskResult& r);
// What a finished task's row says about its output: "Converted HH:MM:SS
// of HH:MM:SS" for a partial one, and the damaged packets left out; empty
// for an ordinary task.
std::string ResultText(const engine::TTaskResult& r);

// Tasks at once for the batch count index (0 "Auto" and anything beyond
// the list's 1..10 mean 10), the summed encoder thread count the tasks ask
// for and the processor count: at most 2 when they ask for more than twice
// the processors; never more than the tasks.
int TasksAtOnce(int batch_index, int thread_sum, int processors, int task_count);

// The news of a batch, on the encoder's threads. Before OnBatchEnd every
// task of the batch has had its OnTaskEnd.
class BatchEvents {
 public:
  virtual ~BatchEvents() = default;
  virtual void OnTaskProgress(int /*task*/, int64_t /*position_us*/, int64_t /*total_us*/) {}
  virtual void OnTaskEnd(int /*task*/, const TaskOutcome& /*outcome*/) {}
  virtual void OnBatchEnd() {}
};

// The choices a task's hooks read while it runs, taken from its item
// when it is added.
struct TaskChoices {
  SubtitleEvents Subtitles;  // null: nothing is burnt in
  EffectChoices Effects;
};
TaskChoices ChoicesOf(const tasks::TDVDItem& item);

class BatchRunner : private engine::IEncoderEvents {
 public:
  // Becomes the encoder's event sink for good; `events` may be null.
  BatchRunner(engine::TFFEncoder& encoder, BatchEvents* events);
  ~BatchRunner() override;
  BatchRunner(const BatchRunner&) = delete;
  BatchRunner& operator=(const BatchRunner&) = delete;

  engine::TFFEncoder& Encoder() { return encoder_; }
  void SetOverlayPath(const std::string& path) { effects_.SetOverlayPath(path); }

  // Adds the task: its input, then its output; a task whose output is
  // refused is removed again. Returns its index, or -1 with the message the
  // user sees in `message` ("Title open error: ..." or "Cannot do convert,
  // Error: ...").
  int Add(const BuiltTask& task, std::string& message);
  // The snapshot the hooks of `task` read (tasks added by other means
  // have none: their hooks do nothing).
  void SetChoices(int task, const TaskChoices& choices);
  int TaskCount() const;
  // Encoder threads asked for by tasks added by other means (merge parts).
  void CountThreads(int n) { thread_sum_ += n; }
  // The encoder threads the added tasks ask for.
  int ThreadSum() const { return thread_sum_; }

  // Starts the added tasks, TasksAtOnce of them at once (or at most `n`).
  // False, with the encoder's reason in `error`, when nothing started;
  // always false after Stop until Reset.
  bool Start(int batch_index, int processors, std::string& error);
  bool StartAtMost(int n, std::string& error);
  // How many tasks the running batch keeps going at once.
  int AtOnce() const { return at_once_; }
  // Stops the running batch and keeps any further Start from starting,
  // until Reset; waits until the batch end has been reported. Any thread.
  void Stop();
  bool Stopped() const { return stopped_; }
  // Blocks until the running batch, if any, has ended and its end has been
  // reported. Any thread.
  void Wait();
  bool Working() const;

  // Forgets the tasks between two batches of one run (a stop stays).
  // False while a batch runs.
  bool Clear();
  // Clear, and a new run: a stop is forgotten too.
  bool Reset();

  // How a task of the current batch ended; Stopped before it ended.
  TaskOutcome Outcome(int task) const;

 private:
  void OnProgress(int task, int64_t position_us, int64_t total_us) override;
  void OnTerminate(int task, bool finished, bool failed, const std::string& error_text) override;
  void OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) override;
  int VideoInputHookFirstRow(int task, int height, int64_t time_us) override;
  void OnVideoOutputHook(int task, engine::THookFrame& frame, int64_t time_us) override;

  engine::TFFEncoder& encoder_;
  BatchEvents* events_;
  SubtitleHook subtitles_;  // per-task snapshots, set between batches
  EffectsHook effects_;
  int thread_sum_ = 0;
  int at_once_ = 1;
  std::atomic<bool> stopped_{false};
  std::mutex start_mutex_;    // a Stop and a Start never cross
  mutable std::mutex mutex_;  // guards outcomes_
  std::vector<TaskOutcome> outcomes_;
};

}  // namespace conversion
