/*
 * Keeps a table of transcoding tasks and runs them in batches on a limited number of control
 * threads. Tasks are added and given an output while idle, then StartTask marks them pending and
 * launches the first ones; each control thread runs a task, raises its end event and takes the
 * next pending one. The last thread to find nothing running closes the batch and raises a final
 * event with index -1. One mutex guards the table, the counters and the last error, and a
 * condition variable lets StartTask, Stop and Wait sleep until that final event has returned.
 */
#include "engine/ff_encoder.h"

#include <algorithm>

#include "engine/encoder_formats.h"
#include "engine/transcode_input.h"
#include "engine/transcode_task.h"
#include "engine/video_copy_check.h"
#include "settings/processors.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace engine {

// The runner is given raw pointers to the inputs, so it is declared after them: members are
// destroyed in reverse order, and the runner goes first.
struct TFFEncoder::Task {
  std::vector<std::unique_ptr<TranscodeInput>> inputs;
  bool has_output = false;
  TOutputOptions output;
  TParsedOptions output_options;
  State state = State::Added;
  std::unique_ptr<TranscodeTask> runner;
  TTaskResult result;
};

TFFEncoder::TFFEncoder(IEncoderEvents* events) : events_(events) {}

// The event sink must still be alive here, because a batch that is running raises its remaining
// events while Stop waits for it.
TFFEncoder::~TFFEncoder() {
  Stop();
  JoinEndedThreads();
}

// A task already running keeps the sink it was started with, so the old sink has to outlive the
// running tasks.
void TFFEncoder::SetEvents(IEncoderEvents* events) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_ = events;
}

// Takes the mutex itself, so code that already holds it sets last_error_ directly; calling this
// there would lock a non-recursive mutex twice. The constant false lets callers return it as their
// own result.
bool TFFEncoder::Error(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  last_error_ = text;
  return false;
}

TTaskResult TFFEncoder::TaskResult(int task) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return task >= 0 && task < int(tasks_.size()) ? tasks_[size_t(task)]->result : TTaskResult{};
}

std::string TFFEncoder::LastErrorText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_error_;
}

bool TFFEncoder::RefuseWhileWorkingLocked(const std::string& what) const {
  if (!batch_active_) return false;
  last_error_ = "cannot " + what + " while the encoder is working";
  return true;
}

// `what` is worded to fit both messages: "add an input to" gives "cannot add an input to a task
// while the encoder is working" and "no task 5 to add an input to". Tasks that have ended are
// refused like unknown numbers.
TFFEncoder::Task* TFFEncoder::FindAddedTask(int task, const std::string& what) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (RefuseWhileWorkingLocked(what + " a task")) return nullptr;
  if (task < 0 || task >= int(tasks_.size()) || tasks_[task]->state != State::Added)
    return last_error_ = "no task " + std::to_string(task) + " to " + what, nullptr;
  return tasks_[task].get();
}

// Returns the new task's index, or -1 with the error text set. The file is opened without the
// lock, so a slow open does not block other callers; that is why the working check is repeated
// before the table changes.
int TFFEncoder::AddTask(const std::string& file_name, const TInputOptions& options) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (RefuseWhileWorkingLocked("add a task")) return -1;
  }
  TParsedOptions parsed;
  std::string error;
  if (!ParseOptions(options.Options, TOptionPlace::Input, parsed, error))
    return Error("input options: " + error), -1;
  std::unique_ptr<TranscodeInput> input = OpenTranscodeInput(file_name, parsed, error);
  if (!input) return Error(error), -1;
  auto task = std::make_unique<Task>();
  task->inputs.push_back(std::move(input));
  std::lock_guard<std::mutex> lock(mutex_);
  if (RefuseWhileWorkingLocked("add a task")) return -1;  // a batch started meanwhile
  tasks_.push_back(std::move(task));
  return int(tasks_.size()) - 1;
}

bool TFFEncoder::AddInput(int task, const std::string& file_name, const TInputOptions& options) {
  Task* t = FindAddedTask(task, "add an input to");
  if (!t) return false;
  TParsedOptions parsed;
  std::string error;
  if (!ParseOptions(options.Options, TOptionPlace::Input, parsed, error))
    return Error("input options: " + error);
  std::unique_ptr<TranscodeInput> input = OpenTranscodeInput(file_name, parsed, error);
  if (!input) return Error(error);
  std::lock_guard<std::mutex> lock(mutex_);
  t->inputs.push_back(std::move(input));
  return true;
}

// Every check comes before the task is touched, so a refused output leaves the earlier one in
// place.
bool TFFEncoder::SetOutput(int task, const TOutputOptions& output) {
  Task* t = FindAddedTask(task, "set the output of");
  if (!t) return false;
  TParsedOptions parsed;
  std::string error;
  if (!ParseOptions(output.Options, TOptionPlace::Output, parsed, error))
    return Error("output options: " + error);
  if (output.FileName.empty()) return Error("no output file name");
  if (!OutputFormatFor(parsed.format, output.FileName))
    return Error(!parsed.format.empty() ? "unknown output format \"" + parsed.format + "\" (option \"-f\")"
                                        : "no output format for \"" + output.FileName + "\"");
  if (std::string conflict = CopyConflict(*t, parsed); !conflict.empty())
    return Error("output options: " + conflict);
  std::lock_guard<std::mutex> lock(mutex_);
  t->output = output;
  t->output_options = parsed;
  t->has_output = true;
  return true;
}

// The task's inputs stay as they are between AddTask and StartTask, so
// their streams can be read without the lock.
std::string TFFEncoder::CopyConflict(const Task& t, const TParsedOptions& out) const {
  // An empty string means no conflict; otherwise the first one found is returned.
  if (out.video_codec != "copy" || out.join) return "";
  for (const auto& in : t.inputs) {
    if (in->Options().no_video) continue;
    for (int i = 0; i < in->StreamCount(); ++i) {
      InputStreamInfo s = in->Stream(i);
      if (s.type != AVMEDIA_TYPE_VIDEO || !s.par) continue;
      TVideoSourceFacts facts;
      facts.Width = s.par->width, facts.Height = s.par->height;
      facts.FrameRate = s.frame_rate.den > 0 ? av_q2d(s.frame_rate) : 0;
      // A missing sample aspect counts as square pixels. For 720x576 with 16:15 samples the
      // display aspect is 720 * 16/15 / 576 = 1.333; if the stream is turned, the facts become
      // 576x720 and 0.75.
      const double sar = s.sample_aspect.num > 0 && s.sample_aspect.den > 0 ? av_q2d(s.sample_aspect) : 1;
      facts.Aspect = facts.Height > 0 ? facts.Width * sar / facts.Height : 0;
      // A turned stream is described as it is shown, as the probe reports it.
      if (s.orientation.Transpose) {
        std::swap(facts.Width, facts.Height);
        if (facts.Aspect > 0) facts.Aspect = 1 / facts.Aspect;
      }
      if (std::string conflict = VideoCopyConflict(out, facts); !conflict.empty()) return conflict;
    }
  }
  return "";
}

TOutputOptions TFFEncoder::GetOutputOptions(int task, int output) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (task < 0 || task >= int(tasks_.size()) || output != 0) return {};
  return tasks_[task]->output;
}

bool TFFEncoder::ClearTasks() {
  JoinEndedThreads();
  std::lock_guard<std::mutex> lock(mutex_);
  if (RefuseWhileWorkingLocked("clear the tasks")) return false;
  tasks_.clear();
  return true;
}

// Task numbers are positions in the table, so removing task 1 makes the former task 2 the new task
// 1.
bool TFFEncoder::RemoveTask(int task) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (RefuseWhileWorkingLocked("remove a task")) return false;
  if (task < 0 || task >= int(tasks_.size())) return last_error_ = "no task " + std::to_string(task), false;
  tasks_.erase(tasks_.begin() + task);
  return true;
}

int TFFEncoder::TaskCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(tasks_.size());
}

bool TFFEncoder::IsWorking() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return batch_active_;
}

bool TFFEncoder::StartTask(int max_running) {
  JoinEndedThreads();
  std::unique_lock<std::mutex> lock(mutex_);
  // The last batch's end event is still being raised: let it go first.
  batch_ended_.wait(lock, [this] { return !end_reporting_; });
  if (batch_active_) return last_error_ = "the encoder is already working", false;
  // Only tasks in the Added state join the batch; those that ended in an earlier one are not run
  // again.
  int waiting = 0;
  for (auto& t : tasks_)
    if (t->state == State::Added) t->state = State::Pending, ++waiting;
  if (!waiting) return last_error_ = "no task to start", false;
  batch_active_ = true;
  pause_.Resume();
  max_running_ = max_running < 1 ? 1 : max_running;
  // PrepareLocked raises running_, which ends this loop at the limit. The new threads block on the
  // mutex until this call returns.
  for (int i = 0; i < int(tasks_.size()) && running_ < max_running_; ++i)
    if (tasks_[i]->state == State::Pending) LaunchLocked(i);
  return true;
}

// The caller holds the mutex. The task is marked running before its thread exists, so the caller's
// next look at running_ already counts it.
void TFFEncoder::LaunchLocked(int index) {
  PrepareLocked(index);
  threads_.emplace_back([this, index] { RunTasks(index); });
}

void TFFEncoder::PrepareLocked(int index) {
  Task& t = *tasks_[index];
  t.state = State::Running;
  ++running_;
  if (t.has_output) {
    std::vector<TranscodeInput*> inputs;
    for (auto& in : t.inputs) inputs.push_back(in.get());
    // Tasks that run side by side share the processors: each codec left to
    // choose its own thread count would start one per processor, and the
    // extra threads only cost switching and memory.
    int waiting = 0;
    for (const auto& other : tasks_) waiting += other->state == State::Pending ? 1 : 0;
    // This task is already in running_. With 8 processors, a limit of 3 and 5 tasks, the first
    // sees 1 running and 4 waiting, so 3 run side by side and the budget is (8 + 2) / 3 = 3,
    // rounded up. A task with no other running or waiting gets 0.
    const int side_by_side = std::min(max_running_, running_ + waiting);
    const int cpus = settings::ProcessorCount();
    const int budget = side_by_side > 1 ? std::max(1, (cpus + side_by_side - 1) / side_by_side) : 0;
    t.runner = std::make_unique<TranscodeTask>(index, inputs, t.output, t.output_options, events_, &priority_,
                                               budget);
    t.runner->SetPauseGate(&pause_);
  }
}

// A control thread runs its task, then the next waiting one in the slot it
// freed, so a batch holds at most max_running control threads however
// many tasks it has.
void TFFEncoder::RunTasks(int index) {
  while ((index = RunTask(index)) >= 0) {
  }
}

// Runs one task and returns the index of the next for this thread, or -1 when the thread should
// finish.
int TFFEncoder::RunTask(int index) {
  TranscodeTask* runner;
  IEncoderEvents* events;
  {
    // The runner can be used after the lock is released because adding, removing and clearing
    // tasks are refused while the batch is active.
    std::lock_guard<std::mutex> lock(mutex_);
    runner = tasks_[index]->runner.get();
    events = events_;
  }
  TranscodeResult r;
  if (runner)
    r = runner->Run();
  else
    r.failed = true, r.error = "task " + std::to_string(index) + ": no output was set";
  if (r.failed) Error(r.error);
  // GetOutputOptions then reports the name actually written.
  if (r.finished) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_[index]->output.FileName = r.file_name;  // a name taken meanwhile moves it on
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_[index]->result =
        TTaskResult{r.finished, r.failed, r.error, r.written_us, r.expected_us, r.dropped_packets};
  }
  // Raised without the lock, so the handler can call methods that take it. The task still counts
  // as running, so the batch cannot end before its handler returns.
  if (events) events->OnTerminate(index, r.finished, r.failed, r.error);
  std::vector<int> never_started;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_[index]->state = State::Ended;
    --running_;
    int next = -1;
    for (int i = 0; i < int(tasks_.size()) && running_ < max_running_ && !stopping_; ++i) {
      if (tasks_[i]->state != State::Pending) continue;
      if (next < 0)
        PrepareLocked(next = i);  // this thread goes on with it
      else
        LaunchLocked(i);
    }
    if (next >= 0) return next;
    if (running_ > 0) return -1;  // a later thread reports the end
    // The last task has ended: this thread reports the tasks a stop kept
    // from starting, then the batch end. The table is free again before
    // that event, so its handler may set up the next batch.
    for (int i = 0; i < int(tasks_.size()); ++i)
      if (tasks_[i]->state == State::Pending) tasks_[i]->state = State::Ended, never_started.push_back(i);
    // These flags change under one lock, so a waiter never sees the batch inactive before
    // end_reporting_ is set.
    batch_active_ = false;
    stopping_ = false;
    end_reporting_ = true;
  }
  for (int i : never_started)
    if (events) events->OnTerminate(i, false, false, "stopped");
  if (events) events->OnTerminate(-1, false, false, "");
  std::lock_guard<std::mutex> lock(mutex_);
  end_reporting_ = false;
  batch_ended_.notify_all();
  return -1;
}

void TFFEncoder::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag is set only during a batch, because the end of a batch is what clears it; set while
  // idle, it would cut the next batch short.
  if (batch_active_) {
    stopping_ = true;
    for (auto& t : tasks_)
      if (t->state == State::Running && t->runner) t->runner->Stop();
  }
  batch_ended_.wait(lock, [this] { return !batch_active_ && !end_reporting_; });
  pause_.Resume();
  lock.unlock();
  JoinEndedThreads();
}

// Returns at once and lets the running tasks finish, where Stop interrupts their runners and
// waits.
void TFFEncoder::StopAfterRunning() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The launch loop starts nothing more; the last task to end reports the
  // rest as never started, as after a stop.
  if (batch_active_) stopping_ = true;
}

// One gate is shared by all runners, so this applies to the whole batch, including tasks started
// later in it.
void TFFEncoder::Pause() { pause_.Pause(); }
void TFFEncoder::Resume() { pause_.Resume(); }
bool TFFEncoder::Paused() const { return pause_.Paused(); }

void TFFEncoder::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  batch_ended_.wait(lock, [this] { return !batch_active_ && !end_reporting_; });
}

// The list is swapped out so that joining happens without the lock: the last thread needs the
// mutex once more to clear end_reporting_. During a batch nothing is joined, and finished threads
// stay in the list until a later call.
void TFFEncoder::JoinEndedThreads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (batch_active_) return;
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

}  // namespace engine
