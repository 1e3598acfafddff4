/*
 * Drives one encoder through a batch and keeps what became of each task. Tasks are added and given
 * their subtitle and effect choices, then started with a limit on how many run at once. The
 * encoder calls back into this object, which passes frames to the subtitle and effect hooks,
 * stores an outcome per task and forwards events to the optional listener. The task number ties
 * together encoder, hooks and outcomes. After a Stop, starting is refused until Reset.
 */
#include "conversion/batch_runner.h"

#include <algorithm>

#include "conversion/subtitle_preparation.h"
#include "engine/ff_encoder.h"
#include "tasks/text_helpers.h"

namespace conversion {

// Finished is tested first, so a task flagged both finished and failed counts as done or partial.
TaskEnd EndOf(const engine::TTaskResult& r) {
  if (r.Finished) return r.Partial() ? TaskEnd::Partial : TaskEnd::Done;
  return r.Failed ? TaskEnd::Failed : TaskEnd::Stopped;
}

std::string ResultText(const engine::TTaskResult& r) {
  std::string text;
  if (r.Partial())
    text = "Converted " + tasks::ClockText(r.WrittenUs) + " of " + tasks::ClockText(r.ExpectedUs);
  // Both notes can apply: a partial result with one dropped packet ends in ", 1 damaged packet
  // left out". With neither, the text stays empty.
  if (r.DroppedPackets > 0)
    text += (text.empty() ? "" : ", ") + std::to_string(r.DroppedPackets) + " damaged packet" +
            (r.DroppedPackets == 1 ? "" : "s") + " left out";
  return text;
}

int TasksAtOnce(int batch_index, int thread_sum, int processors, int task_count) {
  // An index of 0 or below, or above 10, means 10. With index 4, 20 threads and 8 processors, 20
  // exceeds 16 and the limit drops to 2; a single task then lowers it to 1.
  int n = batch_index <= 0 || batch_index > 10 ? 10 : batch_index;
  if (thread_sum > 2 * processors && n > 2) n = 2;
  if (n > task_count) n = task_count;
  return n;
}

TaskChoices ChoicesOf(const tasks::TDVDItem& item) {
  TaskChoices c;
  // The events are copied into a shared constant vector, so later edits to the item do not reach
  // the running task. Without burned subtitles the pointer stays null.
  if (!item.SubtitleEvents.empty() && BurnsSubtitle(item))
    c.Subtitles = std::make_shared<const std::vector<tasks::TMySub>>(item.SubtitleEvents);
  c.Effects = EffectChoicesOf(item);
  return c;
}

BatchRunner::BatchRunner(engine::TFFEncoder& encoder, BatchEvents* events)
    : encoder_(encoder), events_(events) {
  encoder_.SetEvents(this);
}

BatchRunner::~BatchRunner() {
  encoder_.Stop();
  encoder_.SetEvents(nullptr);
}

int BatchRunner::Add(const BuiltTask& built, std::string& message) {
  const int task = encoder_.AddTask(built.InputName, built.Input);
  if (task < 0) {
    message = "Title open error: " + encoder_.LastErrorText();
    return -1;
  }
  if (!AddGeneratedInputs(encoder_, task, built.GeneratedInputs) || !encoder_.SetOutput(task, built.Output)) {
    message = "Cannot do convert, Error: " + encoder_.LastErrorText();
    // The task already exists in the encoder at this point, so it is removed again; its threads
    // have not been counted yet.
    encoder_.RemoveTask(task);
    return -1;
  }
  thread_sum_ += built.ThreadCount;
  return task;
}

void BatchRunner::SetChoices(int task, const TaskChoices& choices) {
  subtitles_.SetTask(task, choices.Subtitles);
  effects_.SetTask(task, choices.Effects);
}

int BatchRunner::TaskCount() const { return encoder_.TaskCount(); }

bool BatchRunner::Start(int batch_index, int processors, std::string& error) {
  return StartAtMost(TasksAtOnce(batch_index, thread_sum_, processors, encoder_.TaskCount()), error);
}

bool BatchRunner::StartAtMost(int n, std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The outcomes are reset before the encoder starts, because a task's end writes into this
    // vector.
    outcomes_.assign(size_t(std::max(0, encoder_.TaskCount())), TaskOutcome());
  }
  // Holding the lock across the check and StartTask leaves no gap for Stop: it sets the flag
  // either before the check, and the start is refused, or after StartTask has returned, and its
  // own encoder stop follows.
  std::lock_guard<std::mutex> lock(start_mutex_);
  if (stopped_) {
    error = "stopped";
    return false;
  }
  if (!encoder_.StartTask(n)) {
    error = encoder_.LastErrorText();
    return false;
  }
  at_once_ = std::max(1, n);
  return true;
}

void BatchRunner::Stop() {
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    stopped_ = true;
  }
  encoder_.Stop();
}

void BatchRunner::Wait() { encoder_.Wait(); }

bool BatchRunner::Working() const { return encoder_.IsWorking(); }

bool BatchRunner::Clear() {
  // If the encoder refuses to clear, the hooks, thread sum and outcomes stay as they were.
  if (!encoder_.ClearTasks()) return false;
  subtitles_.Clear();
  effects_.Clear();
  thread_sum_ = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  outcomes_.clear();
  return true;
}

bool BatchRunner::Reset() {
  if (!Clear()) return false;
  stopped_ = false;
  return true;
}

TaskOutcome BatchRunner::Outcome(int task) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return task >= 0 && size_t(task) < outcomes_.size() ? outcomes_[size_t(task)] : TaskOutcome();
}

void BatchRunner::OnProgress(int task, int64_t position_us, int64_t total_us) {
  if (events_) events_->OnTaskProgress(task, position_us, total_us);
}

void BatchRunner::OnTerminate(int task, bool finished, bool failed, const std::string& error_text) {
  // A negative task number signals the end of the whole batch, so no outcome is stored for it.
  if (task < 0) {
    if (events_) events_->OnBatchEnd();
    return;
  }
  effects_.TaskEnded(task);  // its hook calls are over
  engine::TTaskResult r = encoder_.TaskResult(task);
  if (!r.Finished && !r.Failed) r.Finished = finished, r.Failed = failed;  // never started: no result
  TaskOutcome o;
  o.End = EndOf(r);
  o.Output = encoder_.GetOutputOptions(task, 0).FileName;
  o.Note = ResultText(r);
  o.Error = r.ErrorText.empty() ? error_text : r.ErrorText;
  o.WrittenUs = r.WrittenUs;
  o.ExpectedUs = r.ExpectedUs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (size_t(task) >= outcomes_.size()) outcomes_.resize(size_t(task) + 1);
    outcomes_[size_t(task)] = o;
  }
  // The listener is called after the lock is released, so it can call Outcome without deadlocking
  // on the mutex.
  if (events_) events_->OnTaskEnd(task, o);
}

void BatchRunner::OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) {
  subtitles_.OnVideoInputHook(task, frame, time_us);
}

int BatchRunner::VideoInputHookFirstRow(int task, int height, int64_t time_us) {
  return subtitles_.FirstRow(task, height, time_us);
}

void BatchRunner::OnVideoOutputHook(int task, engine::THookFrame& frame, int64_t) {
  effects_.OnVideoOutputHook(task, frame);
}

}  // namespace conversion
