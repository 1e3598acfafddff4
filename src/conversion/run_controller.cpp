/*
 * Runs one batch from the UI side. StartRun plans the list into table_, whose positions are the
 * runner's task indices, and starts the runner; its events come back through OnProgress and
 * OnTaskEnd, which use that index to find the row to update. OneSecondTick turns the stored
 * progress into remaining times. OnBatchEnd either closes the run or, while merge parts wait,
 * leaves it open until the merge timer calls JoinParts, whose tasks report through the same
 * handlers. The flags joining_, run_cancelled_ and last_output_file_ carry the outcome to the
 * after-conversion step.
 */
#include "conversion/run_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

#include "conversion/batch_remaining.h"
#include "conversion/output_date.h"
#include "engine/ff_encoder.h"
#include "tasks/text_helpers.h"

namespace fs = std::filesystem;

namespace conversion {
namespace {

// A failed task's reason as its user can act on it: the output folder's
// state first, then the engine's words with the common system faults named.
std::string FailureReason(const std::string& error, const std::string& output) {
  // The error_code overload returns false instead of throwing, so a folder that cannot be examined
  // is also reported as missing. An output without a directory part, such as "a.mp4", has an empty
  // parent and skips this check.
  std::error_code ec;
  const fs::path folder = fs::path(output).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec)) return "The output folder does not exist.";
  auto has = [&](const char* s) { return error.find(s) != std::string::npos; };
  if (has("No space left")) return "The disk of the output folder is full.";
  if (has("Permission denied") || has("Read-only file system"))
    return "The output folder cannot be written to.";
  // Indexing the first character and calling back() below need a non-empty string. OnTaskEnd
  // leaves the reason line out when it gets an empty one.
  if (error.empty()) return {};
  std::string text = error;
  text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  if (text.back() != '.') text += '.';
  return text;
}

constexpr const char* kMergeFolderText =
    "Oops! Can't create merge folder!\r\rSolutions:\r1. If your current account is not administrator "
    "account, "
    "please logged \r    in as administrator and try again.\r2. Please check your disk Space.";
constexpr const char* kNoTaskText =
    "Please select at least ONE file to Run process!\r(Finished task can not be converted agian.)";

// Index 3, the default in RunOptions, and values outside 0 to 5 both end at Normal.
engine::TThreadPriority PriorityOf(int index) {
  switch (index) {
    case 0:
      return engine::TThreadPriority::Idle;
    case 1:
      return engine::TThreadPriority::Lowest;
    case 2:
      return engine::TThreadPriority::Lower;
    case 4:
      return engine::TThreadPriority::Higher;
    case 5:
      return engine::TThreadPriority::Highest;
    default:
      return engine::TThreadPriority::Normal;
  }
}

// What preparing a run has changed in the view. Unless the run goes ahead
// (Proceed), leaving puts all of it back at once: the progress window
// closed, the normal cursor, run_button shown and enabled.
class Preparing {
 public:
  explicit Preparing(RunView& view) : view_(view) {
    view_.SetBusyCursor(true);
    view_.SetRunButtonEnabled(false);
  }
  // The window and the cursor are put back on success too; only the run button depends on Proceed.
  // After Proceed it stays disabled, so StartRun's later exits and EndBatch have to call
  // ShowRunButton themselves.
  ~Preparing() {
    CloseProgressWindow();
    if (!proceed_) view_.ShowRunButton();
    view_.SetBusyCursor(false);
  }
  Preparing(const Preparing&) = delete;
  Preparing& operator=(const Preparing&) = delete;

  void ShowProgressWindow() {
    view_.ShowProgressWindow();
    progress_shown_ = true;
  }
  // The flag matters when subtitle preparation ends the run early: the destructor then must not
  // close a window that was never opened.
  void CloseProgressWindow() {
    if (progress_shown_) view_.CloseProgressWindow();
    progress_shown_ = false;
  }
  void Proceed() { proceed_ = true; }

 private:
  RunView& view_;
  bool progress_shown_ = false;
  bool proceed_ = false;
};

}  // namespace

RunController::RunController(tasks::TaskList& list, BatchRunner& runner, RunView& view)
    : list_(list), runner_(runner), view_(view) {}

void RunController::EmptyMergeFolder(const std::string& folder) {
  std::error_code ec;
  // With an error_code a missing folder gives an empty range, so there is nothing to check
  // beforehand.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code e2;
    // is_regular_file follows links, so links are tested separately. A link to a directory is
    // removed as a link, and its target stays.
    if (!entry.is_regular_file(e2) && !entry.is_symlink(e2)) continue;
    auto perms = entry.symlink_status(e2).permissions();
    if ((perms & fs::perms::owner_write) == fs::perms::none && !entry.is_symlink(e2)) continue;
    fs::remove(entry.path(), e2);
  }
}

std::string RunController::FinishedText(int finished, bool merge_pending) {
  if (merge_pending) return "Tasks have been merged!";
  if (finished == 1) return "1 task has been finished.";
  if (finished > 1) return std::to_string(finished) + " tasks has been finished.";
  return "";
}

std::string RunController::TotalRemainingText(std::optional<double> seconds) {
  // Infinity fails the upper bound, and NaN needs its own test because it compares false with
  // everything. The bound of 1000 days also keeps the microsecond product well inside int64_t.
  if (!seconds || std::isnan(*seconds) || *seconds < 0 || *seconds > 86400.0 * 1000) return "";
  return "Total remaining: " + tasks::ClockText(static_cast<int64_t>(std::nearbyint(*seconds * 1e6)));
}

std::string RunController::RemainingText(int64_t elapsed_us, int progress) {
  // Assumes the rest goes at the average pace so far: 30 s elapsed at 25% gives 30 / 25 * 75 = 90
  // s left. At 0% the floating-point division yields infinity or NaN, which the next test turns
  // into question marks, as it does with estimates above 24 hours.
  double remaining = static_cast<double>(elapsed_us) / progress * (100 - progress);
  if (std::isnan(remaining) || std::isinf(remaining) || remaining < 0 || remaining > 86400000000.0)
    return "Remaining time: ??:??:??";
  return "Remaining time: " + tasks::ClockText(static_cast<int64_t>(std::nearbyint(remaining)));
}

bool RunController::PrepareMergeFolder() {
  std::error_code ec;
  fs::create_directories(merge_folder_, ec);
  // create_directories also returns false for a folder that already exists, so the folder itself
  // is tested rather than that result.
  if (!fs::is_directory(merge_folder_, ec)) {
    view_.Ask(AskMode::Notice, kMergeFolderText);
    return false;
  }
  EmptyMergeFolder(merge_folder_);
  return true;
}

bool RunController::Prepare() {
  // Each early return below relies on this object's destructor to restore the view.
  Preparing preparing(view_);
  if (prepare_subtitles_ && !prepare_subtitles_()) return false;
  preparing.ShowProgressWindow();
  // The controls are off only while messages are pumped, so the user can press the progress
  // window's cancel but not change the list about to be planned. StartRun disables them again for
  // the run itself.
  view_.DisableControls();
  view_.ProcessMessages(30);
  view_.RestoreControls();
  if (view_.ProgressWindowCancelled()) return false;
  if (!runner_.Reset()) {  // the last batch has not ended yet
    view_.Ask(AskMode::Notice, "Cannot do convert, Error: " + runner_.Encoder().LastErrorText());
    return false;
  }
  // Planning comes after Reset, since it adds its tasks to the runner.
  table_ = PlanBatch(list_, runner_, builder_, merge_,
                     [this](int, const std::string& message) { view_.Ask(AskMode::Notice, message); });
  thread_sum_ = runner_.ThreadSum();
  preparing.Proceed();
  return true;
}

void RunController::StartRun() {
  view_.HideProfileMenu();
  view_.ClosePlayerFile();
  // Parts left from an earlier run must go before planning, or JoinPending could answer for them.
  if (merge_) merge_->ClearParts();
  joining_ = merged_ = join_failed_ = false;
  if (!merge_folder_.empty() && !PrepareMergeFolder()) return;
  if (!Prepare()) return;

  // Read once, so that priority, batch count and processor count come from the same state of the
  // options.
  RunOptions options = Options();
  run_cancelled_ = false;
  paused_ = false;
  failed_ = 0;
  runner_.Encoder().SetThreadPriority(PriorityOf(options.PriorityIndex));
  // EndBatch reads an empty name as "nothing was finished" and then skips the after-conversion
  // action.
  last_output_file_.clear();
  if (runner_.TaskCount() < 1 && merge_ && merge_->JoinPending()) {
    // Every merged item joins its sources as they are: no parts to convert.
    view_.DisableControls();
    // Set here because JoinParts does not set it, and PauseRun and StopAfterRunning do nothing
    // without it. If the join cannot start, EndBatch clears it again.
    running_ = true;
    JoinParts();
    return;
  }
  if (runner_.TaskCount() < 1) {
    // Prepare succeeded, so its guard left the run button disabled.
    view_.ShowRunButton();
    view_.Ask(AskMode::Notice, kNoTaskText);
    return;
  }
  view_.DisableControls();
  std::string error;
  running_ = runner_.Start(options.BatchCountIndex, options.Processors, error);
  if (!running_) {
    // Nothing started after all: go back to idle rather than wait forever.
    view_.RestoreControls();
    view_.ShowRunButton();
    view_.Ask(AskMode::Notice, "Cannot do convert, Error: " + error);
    return;
  }
  view_.SetStopAfterEnabled(true);
  view_.BatchStarted();
  view_.SetTickTimer(true);
}

void RunController::OnProgress(int task, int64_t position_us, int64_t total_us) {
  if (task < 0 || task >= static_cast<int>(table_.size())) return;
  RunEntry& e = table_[task];
  e.Started = true;
  // The cancel button replaces the run button at the first progress report, not when the batch
  // starts.
  if (!view_.CancelButtonVisible()) view_.ShowCancelButton();
  // An unknown total still marks the entry as started, but gives nothing to divide by.
  if (total_us <= 0) return;
  tasks::TDVDItem* record = EntryRecord(e);
  if (!record) return;
  // Multiplying first keeps the integer division useful: 30 s of 120 s gives 25, where dividing
  // first would give 0.
  record->Progress = static_cast<int>(position_us * 100 / total_us);
  record->ProgressPosition = position_us;
  record->ProgressTotal = total_us;
}

void RunController::OneSecondTick() {
  // Elapsed grows only in this method, so returning while paused also freezes the estimates.
  if (!runner_.Working() || paused_) return;
  std::vector<int> order;  // items in the order of their first entries
  std::map<int, std::vector<const RunEntry*>> entries;
  for (const RunEntry& e : table_) {
    if (!entries.count(e.ListIndex)) order.push_back(e.ListIndex);
    entries[e.ListIndex].push_back(&e);
  }
  for (int index : order) {
    if (index < 0 || index >= list_.count()) continue;
    tasks::TDVDItem& item = list_[index];
    const auto& mine = entries[index];
    bool started = false;
    for (const RunEntry* e : mine) started = started || e->Started;
    if (!started) {
      item.RemainingText = "Waiting";
      continue;
    }
    // Finished rows are left alone, which preserves the note OnTaskEnd put in RemainingText.
    if (!item.Checked || item.Progress >= 100) continue;
    // A merged row shows the truncated mean of its parts: 100, 40 and 0 give 46. Without part
    // entries its own Progress stands.
    if (item.Merged) {
      int64_t sum = 0;
      int parts = 0;
      for (const RunEntry* e : mine) {
        if (!e->MergePart) continue;
        if (const tasks::TDVDItem* src = EntryRecord(*e)) {
          sum += src->Progress;
          ++parts;
        }
      }
      if (parts > 0) item.Progress = static_cast<int>(sum / parts);
    }
    // Microseconds, counted per tick rather than read from a clock, so the caller must tick once a
    // second.
    item.Elapsed += 1000000;
    item.RemainingText = RemainingText(item.Elapsed, item.Progress);
  }
  ShowBatchProgress();
  view_.RepaintList();
}

void RunController::ShowBatchProgress() {
  std::vector<TaskPace> paces;
  std::vector<int> seen;
  double done = 0;
  for (const RunEntry& e : table_) {
    if (e.ListIndex < 0 || e.ListIndex >= list_.count()) continue;
    // A merged item can own several entries but counts once in the batch.
    if (std::find(seen.begin(), seen.end(), e.ListIndex) != seen.end()) continue;
    seen.push_back(e.ListIndex);
    const tasks::TDVDItem& item = list_[e.ListIndex];
    TaskPace pace;
    pace.Profile = item.ProfileIndex;
    // The total reported by the encoder takes precedence; before the first report the item's
    // Duration stands in.
    pace.SourceSeconds = double(item.ProgressTotal > 0 ? item.ProgressTotal : item.Duration) / 1e6;
    pace.DoneSeconds = pace.SourceSeconds * std::clamp(item.Progress, 0, 100) / 100.0;
    pace.WallSeconds = double(item.Elapsed) / 1e6;
    pace.Finished = item.Done || item.Progress >= 100;
    // Items weigh the same whatever their length: one finished, one at 50% and one waiting give
    // 1.5 / 3 = 0.5.
    done += pace.Finished ? 1.0 : std::clamp(item.Progress, 0, 100) / 100.0;
    paces.push_back(pace);
  }
  if (seen.empty()) return;
  view_.ShowBatchProgress(done / double(seen.size()),
                          TotalRemainingText(BatchRemainingSeconds(paces, runner_.AtOnce())));
}

void RunController::PauseRun() {
  if (!running_ || paused_) return;
  paused_ = true;
  runner_.Encoder().Pause();
  // Only entries under way are marked; waiting rows keep their text.
  for (const RunEntry& e : table_)
    if (tasks::TDVDItem* item = EntryRecord(e); item && e.Started && !e.Finished && item->Progress < 100)
      item->RemainingText = "Paused";
  view_.ShowPaused(true);
  view_.RepaintList();
}

void RunController::ResumeRun() {
  if (!paused_) return;
  paused_ = false;
  // Row texts are not reset here, since the next tick writes a new remaining time over "Paused".
  runner_.Encoder().Resume();
  view_.ShowPaused(false);
}

void RunController::StopAfterRunning() {
  if (!running_) return;
  // What ends now ends by the user's word: no shutdown or exit follows.
  run_cancelled_ = true;
  runner_.Encoder().StopAfterRunning();
  view_.SetStopAfterEnabled(false);
}

void RunController::OnTaskEnd(int task, const TaskOutcome& outcome) {
  if (task < 0 || task >= static_cast<int>(table_.size())) return;
  RunEntry& e = table_[task];
  if (e.ListIndex < 0 || e.ListIndex >= list_.count()) return;
  tasks::TDVDItem& item = list_[e.ListIndex];
  if (outcome.Finished()) {
    e.Finished = true;
    if (e.MergePart) {
      // A finished part is only input for the join. When the item's last entry finishes, the row
      // goes to 90 and stays not done, leaving the rest to the join.
      bool all = true;
      for (const RunEntry& other : table_)
        if (other.ListIndex == e.ListIndex && !other.Finished) all = false;
      if (all) {
        item.Done = false;
        item.Progress = 90;
        item.RemainingText.clear();
      }
    } else {
      // Less than the section asked for is not done: the row says how much
      // there was, and the next run tries the item again.
      item.Done = outcome.End != TaskEnd::Partial;
      // 45 s written of 60 s expected gives 75. The cap of 99 matters because 100 is read
      // elsewhere as finished.
      item.Progress = item.Done || outcome.ExpectedUs <= 0
                          ? 100
                          : int(std::clamp<int64_t>(outcome.WrittenUs * 100 / outcome.ExpectedUs, 0, 99));
      item.RemainingText = outcome.Note;
      merged_ = merged_ || joining_;
      last_output_file_ = outcome.Output;
      // The row names the file as written: the builder may have given it a
      // free name ("_(new_1)") or the disc targets their own ending.
      const fs::path written(last_output_file_);
      item.OutputName = written.stem().string();
      item.OutputExt = written.extension().string();
      RunOptions options = Options();
      if (options.KeepSourceDate && !item.Merged) KeepSourceDate(item.SourcePath, last_output_file_);
      if (options.Sound) view_.PlaySound(options.SoundFile);
    }
  } else {
    // Reached by failed and by cancelled tasks; only failures are counted and announced below.
    item.Progress = 0;
    item.RemainingText.clear();
    // A merged item whose join failed says why on its row.
    if (outcome.End == TaskEnd::Failed && joining_) {
      join_failed_ = true;
      item.RemainingText = MergeRun::FailureText(outcome.Error);
    }
  }
  if (outcome.End == TaskEnd::Failed) {
    ++failed_;
    std::string name = fs::path(outcome.Output).filename().string();
    // The controls stay disabled until the batch ends: clearing or editing
    // the list while other tasks still write into its items is not safe.
    const std::string why = FailureReason(outcome.Error, outcome.Output);
    view_.Ask(AskMode::Notice, "Title " + name + "\r\r" + " can not be convert, click 'Ok' button continue." +
                                   (why.empty() ? "" : "\r" + why));
  }
  view_.RepaintList();
}

void RunController::OnBatchEnd() { EndBatch(); }

void RunController::EndBatch() {
  view_.SetTickTimer(false);
  // Parts still wait for their join, so this is not the end of the run: running_ stays true and
  // the merge folder keeps its files until JoinParts has had its turn.
  if (merge_ && merge_->JoinPending()) {
    view_.StartMergeTimer();
    view_.SetTickTimer(true);
    return;
  }
  running_ = false;
  paused_ = false;
  if (!merge_folder_.empty()) EmptyMergeFolder(merge_folder_);
  int finished = 0;
  for (const RunEntry& e : table_)
    if (const tasks::TDVDItem* item = EntryRecord(e); item && !e.MergePart && item->Done) ++finished;
  view_.ShowBatchProgress(-1, "");
  view_.SetStopAfterEnabled(false);
  view_.ShowPaused(false);
  view_.BatchEnded(finished, failed_);
  view_.ShowRunButton();
  view_.RestoreControls();
  view_.RepaintList();
  view_.ProcessMessages(0);
  // Without a single finished output the run counts as cancelled, so a batch that only failed
  // cannot shut the computer down.
  if (last_output_file_.empty()) run_cancelled_ = true;
  if (!run_cancelled_) AfterConversion();
}

void RunController::JoinParts() {
  runner_.Clear();
  // Must be set before the start, because OnTaskEnd uses it to tell a join's result from an
  // ordinary conversion's.
  joining_ = true;
  if (merge_) merge_->AddJoinTasks(table_);
  std::string error;
  if (runner_.TaskCount() < 1 || !runner_.StartAtMost(5, error)) {
    EndBatch();
    return;
  }
  view_.SetTickTimer(true);
}

void RunController::AfterConversion() {
  switch (Options().AfterConversion) {
    case AfterConversionAction::Exit:
      view_.EnableCloseTimer();
      break;
    case AfterConversionAction::OpenFolder: {
      int finished = 0;
      for (const auto& item : list_.items())
        if (item->Checked && item->Progress == 100) ++finished;
      // "Tasks have been merged!" only when every merged item was joined.
      const bool all_joined = merged_ && !join_failed_ && merge_ && merge_->JoinFailures() == 0;
      std::string text = FinishedText(finished, all_joined && merge_->MergePending());
      if (view_.Ask(AskMode::Question, text + "\r" + "Do you want to open output folder?"))
        view_.OpenOutputFolder(last_output_file_);
      break;
    }
    case AfterConversionAction::ExitAndOpenFolder:
      view_.OpenOutputFolder(last_output_file_);
      view_.EnableCloseTimer();
      break;
    case AfterConversionAction::Restart:
      view_.ShutdownComputer(true);
      break;
    case AfterConversionAction::ShutDown:
      view_.ShutdownComputer(false);
      break;
    case AfterConversionAction::NoAction:
      break;
  }
}

void RunController::CancelRun() {
  if (!view_.Ask(AskMode::Question, "Cancel conversion?")) return;
  view_.SetCancelButtonEnabled(false);
  run_cancelled_ = true;
  // Parts are dropped and the run marked cancelled before Stop, so a batch end that follows finds
  // no join to start and no action to perform.
  if (merge_) merge_->ClearParts();
  view_.ShowWaitDialog(true);
  paused_ = false;
  runner_.Stop();
  view_.ShowWaitDialog(false);
  view_.SetTickTimer(false);
  view_.RestoreControls();
}

}  // namespace conversion
