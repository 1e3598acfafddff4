#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/batch_plan.h"
#include "conversion/batch_runner.h"
#include "conversion/merge_run.h"
#include "conversion/run_entry.h"
#include "conversion/run_view.h"
#include "tasks/task_list.h"

namespace conversion {

// The window's presentation of a batch: plans the checked, not yet
// converted items into the runner's tasks, follows their progress and
// remaining time, marks them done, reports failures, cancels, and performs
// the after-conversion action. Every method runs on the UI thread; the
// runner's events must be handed over to it there (see EncoderEventBridge).
class RunController {
 public:
  RunController(tasks::TaskList& list, BatchRunner& runner, RunView& view);

  void SetBuilder(TaskBuilder b) { builder_ = std::move(b); }
  void SetOptions(std::function<RunOptions()> o) { options_ = std::move(o); }
  void SetMergeFolder(const std::string& folder) { merge_folder_ = folder; }
  // Runs before the tasks are added; false abandons the run.
  void SetSubtitlePreparation(std::function<bool()> p) { prepare_subtitles_ = std::move(p); }
  // Adds merged items' parts and joins them after the batch. Not owned.
  void SetMerge(MergeRun* merge) { merge_ = merge; }

  void StartRun();
  void CancelRun();
  // Holds the running tasks where they are (their remaining times freeze)
  // and lets them go on; both do nothing while no batch runs.
  void PauseRun();
  void ResumeRun();
  bool Paused() const { return paused_; }
  // Ends the batch once the tasks now running finish; the rest stay
  // checked for the next run. No after-conversion action follows.
  void StopAfterRunning();
  void OnProgress(int task, int64_t position_us, int64_t total_us);
  void OnTaskEnd(int task, const TaskOutcome& outcome);
  void OnBatchEnd();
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
  // The encoder threads the current run's tasks ask for.
  int ThreadSum() const { return thread_sum_; }
  // "Remaining time: HH:MM:SS", or "??:??:??" while it cannot be known.
  static std::string RemainingText(int64_t elapsed_us, int progress);
  // "Total remaining: HH:MM:SS", or "" while it cannot be known.
  static std::string TotalRemainingText(std::optional<double> seconds);

 private:
  bool PrepareMergeFolder();
  bool Prepare();
  void EndBatch();
  void AfterConversion();
  void ShowBatchProgress();
  tasks::TDVDItem* EntryRecord(const RunEntry& e) { return RecordOf(list_, e); }
  RunOptions Options() const { return options_ ? options_() : RunOptions{}; }

  tasks::TaskList& list_;
  BatchRunner& runner_;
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
  int thread_sum_ = 0;  // of the run's tasks, as planned
  bool run_cancelled_ = false;
  bool running_ = false;
  bool paused_ = false;
  int failed_ = 0;  // tasks of this run that failed
  std::string last_output_file_;
};

}  // namespace conversion
