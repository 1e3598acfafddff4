#pragma once
#include <functional>
#include <string>
#include <vector>

#include "conversion/merge_run.h"
#include "conversion/run_entry.h"
#include "conversion/run_view.h"
#include "conversion/task_build.h"
#include "engine/encoder_types.h"
#include "tasks/task_list.h"

namespace engine {
class TFFEncoder;
}

namespace conversion {

// The options the argument builder made for one task.
// Builds the engine options of the item at a list index; false when it cannot.
using TaskBuilder = std::function<bool(int list_index, BuiltTask& out)>;

// Runs a batch: turns the checked, not yet converted items into encoder
// tasks, follows their progress and remaining time, marks them done,
// reports failures, cancels, and performs the after-conversion action.
// Every method runs on the UI thread; the encoder's events must be handed
// over to it there (see EncoderEventBridge).
class RunController {
 public:
  RunController(tasks::TaskList& list, engine::TFFEncoder& encoder, RunView& view);

  void SetBuilder(TaskBuilder b) { builder_ = std::move(b); }
  void SetOptions(std::function<RunOptions()> o) { options_ = std::move(o); }
  void SetMergeFolder(const std::string& folder) { merge_folder_ = folder; }
  // Runs before the tasks are added; false abandons the run.
  void SetSubtitlePreparation(std::function<bool()> p) { prepare_subtitles_ = std::move(p); }
  // Adds merged items' parts and joins them after the batch. Not owned.
  void SetMerge(MergeRun* merge) { merge_ = merge; }

  void StartRun();
  void CancelRun();
  void OnProgress(int task, int64_t position_us, int64_t total_us);
  void OnTerminate(int task, bool finished, bool failed);
  void OneSecondTick();
  // Timer_merge's tick after a batch that left parts to join: adds and
  // starts the join tasks, or ends the batch when none could be added.
  void JoinParts();

  const RunTable& Table() const { return table_; }
  bool RunCancelled() const { return run_cancelled_; }
  const std::string& LastOutputFile() const { return last_output_file_; }
  bool Running() const { return running_; }

  // Files directly in `folder` go; sub-folders and read-only files stay.
  static void EmptyMergeFolder(const std::string& folder);
  // "1 task has been finished.", "N tasks has been finished." or "".
  static std::string FinishedText(int finished, bool merge_pending);
  // Tasks at once for the options' batch count, the builder's summed thread
  // count and the processor count.
  static int TasksAtOnce(int batch_index, int thread_sum, int processors, int task_count);
  // The encoder threads the current run's tasks ask for.
  int ThreadSum() const { return thread_sum_; }
  // What a finished task's row says about its output: "Converted HH:MM:SS
  // of HH:MM:SS" for a partial conversion (TTaskResult::Partial), and the
  // damaged packets left out; empty for an ordinary task.
  static std::string ResultText(const engine::TTaskResult& r);
  // "Remaining time: HH:MM:SS", or "??:??:??" while it cannot be known.
  static std::string RemainingText(int64_t elapsed_us, int progress);

 private:
  bool PrepareMergeFolder();
  void AddItemTask(int list_index);
  void EndBatch();
  void AfterConversion();
  tasks::TDVDItem* EntryRecord(const RunEntry& e);
  RunOptions Options() const { return options_ ? options_() : RunOptions{}; }

  tasks::TaskList& list_;
  engine::TFFEncoder& encoder_;
  RunView& view_;
  TaskBuilder builder_;
  std::function<RunOptions()> options_;
  std::function<bool()> prepare_subtitles_;
  MergeRun* merge_ = nullptr;
  bool joining_ = false;      // the batch running joins the merge parts
  bool merged_ = false;       // a join finished in this run
  bool join_failed_ = false;  // a join task failed in this run
  std::string merge_folder_;
  RunTable table_;
  int thread_sum_ = 0;
  bool run_cancelled_ = false;
  bool running_ = false;
  std::string last_output_file_;
};

}  // namespace conversion
