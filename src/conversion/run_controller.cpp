#include "conversion/run_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

#include "conversion/output_date.h"
#include "engine/ff_encoder.h"
#include "tasks/text_helpers.h"

namespace fs = std::filesystem;

namespace conversion {
namespace {

// A failed task's reason as its user can act on it: the output folder's
// state first, then the engine's words with the common system faults named.
std::string FailureReason(const std::string& error, const std::string& output) {
  std::error_code ec;
  const fs::path folder = fs::path(output).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec)) return "The output folder does not exist.";
  auto has = [&](const char* s) { return error.find(s) != std::string::npos; };
  if (has("No space left")) return "The disk of the output folder is full.";
  if (has("Permission denied") || has("Read-only file system"))
    return "The output folder cannot be written to.";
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

}  // namespace

RunController::RunController(tasks::TaskList& list, engine::TFFEncoder& encoder, RunView& view)
    : list_(list), encoder_(encoder), view_(view) {}

void RunController::EmptyMergeFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code e2;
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

int RunController::TasksAtOnce(int batch_index, int thread_sum, int processors, int task_count) {
  int n = batch_index <= 0 ? 10 : batch_index;
  if (thread_sum > 2 * processors && n > 2) n = 2;
  if (n > task_count) n = task_count;
  return n;
}

std::string RunController::ResultText(const engine::TTaskResult& r) {
  std::string text;
  if (r.Partial())
    text = "Converted " + tasks::ClockText(r.WrittenUs) + " of " + tasks::ClockText(r.ExpectedUs);
  if (r.DroppedPackets > 0)
    text += (text.empty() ? "" : ", ") + std::to_string(r.DroppedPackets) + " damaged packet" +
            (r.DroppedPackets == 1 ? "" : "s") + " left out";
  return text;
}

std::string RunController::RemainingText(int64_t elapsed_us, int progress) {
  double remaining = static_cast<double>(elapsed_us) / progress * (100 - progress);
  if (std::isnan(remaining) || std::isinf(remaining) || remaining < 0 || remaining > 86400000000.0)
    return "Remaining time: ??:??:??";
  return "Remaining time: " + tasks::ClockText(static_cast<int64_t>(std::nearbyint(remaining)));
}

bool RunController::PrepareMergeFolder() {
  std::error_code ec;
  fs::create_directories(merge_folder_, ec);
  if (!fs::is_directory(merge_folder_, ec)) {
    view_.Ask(AskMode::Notice, kMergeFolderText);
    return false;
  }
  EmptyMergeFolder(merge_folder_);
  return true;
}

void RunController::StartRun() {
  view_.HideProfileMenu();
  view_.ClosePlayerFile();
  if (merge_) merge_->ClearParts();
  joining_ = merged_ = join_failed_ = false;
  if (!merge_folder_.empty() && !PrepareMergeFolder()) return;
  view_.SetBusyCursor(true);
  view_.SetRunButtonEnabled(false);
  if (prepare_subtitles_ && !prepare_subtitles_()) {
    view_.SetRunButtonEnabled(true);
    view_.SetBusyCursor(false);
    return;
  }
  view_.ShowProgressWindow();
  view_.DisableControls();
  view_.ProcessMessages(30);
  view_.RestoreControls();
  if (view_.ProgressWindowCancelled()) {
    view_.CloseProgressWindow();
    view_.ShowRunButton();
    view_.SetBusyCursor(false);
    return;
  }
  if (!encoder_.ClearTasks()) {  // the last batch has not ended yet
    view_.ShowRunButton();
    view_.Ask(AskMode::Notice, "Cannot do convert, Error: " + encoder_.LastErrorText());
    return;
  }
  table_.clear();
  thread_sum_ = 0;
  for (int i = 0; i < list_.count(); ++i) {
    tasks::TDVDItem& item = list_[i];
    if (!item.Checked || item.Done) continue;
    if (item.Merged) {
      // Merge parts ask for threads as plain tasks do.
      if (merge_) thread_sum_ += merge_->AddParts(i, table_);
    } else if (!item.Downloading) {
      AddItemTask(i);
    }
  }
  view_.SetBusyCursor(false);
  view_.CloseProgressWindow();

  RunOptions options = Options();
  run_cancelled_ = false;
  encoder_.SetThreadPriority(PriorityOf(options.PriorityIndex));
  last_output_file_.clear();
  if (encoder_.TaskCount() < 1 && merge_ && merge_->JoinPending()) {
    // Every merged item joins its sources as they are: no parts to convert.
    view_.DisableControls();
    running_ = true;
    JoinParts();
    return;
  }
  if (encoder_.TaskCount() < 1) {
    view_.ShowRunButton();
    view_.Ask(AskMode::Notice, kNoTaskText);
    return;
  }
  view_.DisableControls();
  int n = TasksAtOnce(options.BatchCountIndex, thread_sum_, options.Processors, encoder_.TaskCount());
  running_ = encoder_.StartTask(n);
  if (!running_) {
    // Nothing started after all: go back to idle rather than wait forever.
    view_.RestoreControls();
    view_.ShowRunButton();
    view_.Ask(AskMode::Notice, "Cannot do convert, Error: " + encoder_.LastErrorText());
    return;
  }
  view_.SetTickTimer(true);
}

void RunController::AddItemTask(int list_index) {
  tasks::TDVDItem& item = list_[list_index];
  item.Progress = 0;
  item.ProgressPosition = item.ProgressTotal = item.Elapsed = 0;
  item.RemainingText.clear();
  item.Merged = false;
  BuiltTask built;
  if (!builder_ || !builder_(list_index, built)) {
    view_.Ask(AskMode::Notice,
              "Cannot do convert, Error: " +
                  (built.Error.empty() ? "the options for this file could not be made." : built.Error));
    return;
  }
  int task = encoder_.AddTask(built.InputName, built.Input);
  if (task < 0) {
    view_.Ask(AskMode::Notice, "Title open error: " + encoder_.LastErrorText());
    return;
  }
  if (!AddGeneratedInputs(encoder_, task, built.GeneratedInputs) || !encoder_.SetOutput(task, built.Output)) {
    std::string error = encoder_.LastErrorText();
    encoder_.RemoveTask(task);
    view_.Ask(AskMode::Notice, "Cannot do convert, Error: " + error);
    return;
  }
  thread_sum_ += built.ThreadCount;
  table_.push_back(RunEntry{list_index, false, 0, false, false});
}

tasks::TDVDItem* RunController::EntryRecord(const RunEntry& e) {
  if (e.ListIndex < 0 || e.ListIndex >= list_.count()) return nullptr;
  tasks::TDVDItem& item = list_[e.ListIndex];
  if (!e.MergePart) return &item;
  if (e.PartIndex < 0 || e.PartIndex >= static_cast<int>(item.MergeSources.size())) return nullptr;
  return item.MergeSources[e.PartIndex].get();
}

void RunController::OnProgress(int task, int64_t position_us, int64_t total_us) {
  if (task < 0 || task >= static_cast<int>(table_.size())) return;
  RunEntry& e = table_[task];
  e.Started = true;
  if (!view_.CancelButtonVisible()) view_.ShowCancelButton();
  if (total_us <= 0) return;
  tasks::TDVDItem* record = EntryRecord(e);
  if (!record) return;
  record->Progress = static_cast<int>(position_us * 100 / total_us);
  record->ProgressPosition = position_us;
  record->ProgressTotal = total_us;
}

void RunController::OneSecondTick() {
  if (!encoder_.IsWorking()) return;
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
    if (!item.Checked || item.Progress >= 100) continue;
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
    item.Elapsed += 1000000;
    item.RemainingText = RemainingText(item.Elapsed, item.Progress);
  }
  view_.RepaintList();
}

void RunController::OnTerminate(int task, bool finished, bool failed) {
  if (task < 0) {
    EndBatch();
    return;
  }
  if (task >= static_cast<int>(table_.size())) return;
  RunEntry& e = table_[task];
  if (e.ListIndex < 0 || e.ListIndex >= list_.count()) return;
  tasks::TDVDItem& item = list_[e.ListIndex];
  if (finished) {
    e.Finished = true;
    if (e.MergePart) {
      bool all = true;
      for (const RunEntry& other : table_)
        if (other.ListIndex == e.ListIndex && !other.Finished) all = false;
      if (all) {
        item.Done = false;
        item.Progress = 90;
        item.RemainingText.clear();
      }
    } else {
      const engine::TTaskResult result = encoder_.TaskResult(task);
      // Less than the section asked for is not done: the row says how much
      // there was, and the next run tries the item again.
      item.Done = !result.Partial();
      item.Progress =
          item.Done ? 100 : int(std::clamp<int64_t>(result.WrittenUs * 100 / result.ExpectedUs, 0, 99));
      item.RemainingText = ResultText(result);
      merged_ = merged_ || joining_;
      last_output_file_ = encoder_.GetOutputOptions(task, 0).FileName;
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
    item.Progress = 0;
    item.RemainingText.clear();
    // A merged item whose join failed says why on its row.
    if (failed && joining_) {
      join_failed_ = true;
      item.RemainingText = MergeRun::FailureText(encoder_.TaskResult(task).ErrorText);
    }
  }
  if (failed) {
    std::string name = fs::path(encoder_.GetOutputOptions(task, 0).FileName).filename().string();
    // The controls stay disabled until the batch ends: clearing or editing
    // the list while other tasks still write into its items is not safe.
    const std::string why =
        FailureReason(encoder_.TaskResult(task).ErrorText, encoder_.GetOutputOptions(task, 0).FileName);
    view_.Ask(AskMode::Notice, "Title " + name + "\r\r" + " can not be convert, click 'Ok' button continue." +
                                   (why.empty() ? "" : "\r" + why));
  }
  view_.RepaintList();
}

void RunController::EndBatch() {
  view_.SetTickTimer(false);
  if (merge_ && merge_->JoinPending()) {
    view_.StartMergeTimer();
    view_.SetTickTimer(true);
    return;
  }
  running_ = false;
  if (!merge_folder_.empty()) EmptyMergeFolder(merge_folder_);
  view_.ShowRunButton();
  view_.RestoreControls();
  view_.RepaintList();
  view_.ProcessMessages(0);
  if (last_output_file_.empty()) run_cancelled_ = true;
  if (!run_cancelled_) AfterConversion();
}

void RunController::JoinParts() {
  encoder_.ClearTasks();
  joining_ = true;
  if (merge_) merge_->AddJoinTasks(table_);
  if (encoder_.TaskCount() < 1 || !encoder_.StartTask(5)) {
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
  if (merge_) merge_->ClearParts();
  view_.ShowWaitDialog(true);
  encoder_.Stop();
  view_.ShowWaitDialog(false);
  view_.SetTickTimer(false);
  view_.RestoreControls();
}

}  // namespace conversion
