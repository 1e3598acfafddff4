#pragma once
// TFFEncoder: the conversion engine. A task has one or more inputs and one
// output, each with an option string in the ffmpeg tool's syntax; StartTask
// runs the added tasks, at most n at once, each on worker threads of its
// own (demux, decode and filter, encode, mux, overlapping through bounded
// queues).
//
// Threads: call the methods from one controlling thread (the UI thread),
// never from inside an IEncoderEvents call. Every event and hook is raised
// on one of the encoder's own threads, never on a caller's: OnProgress on a
// task's muxing thread, OnTerminate(task) on its control thread, the tasks
// a Stop kept from starting and the batch end OnTerminate(-1) on the control
// thread of the last task to end, the hooks on the task's video threads,
// one call at a time per task and side by side across tasks (see
// IEncoderEvents for what a hook may touch).
//
// The task table is fixed while a batch runs: AddTask, AddInput, SetOutput,
// RemoveTask and ClearTasks fail (LastErrorText says so) while IsWorking(),
// so a task's index stays valid for every event of its batch. IsWorking()
// is false by the time OnTerminate(-1) is raised.
//
// Output options of the engine's own: "-join 1" concatenates the task's
// inputs in order by stream copy into the output.
//
// Codec threads: while tasks run side by side each codec of a task gets the
// task's share of the processors; "-threads N" bounds the video encoder's
// threads within that share and leaves decoders and audio alone.
//
// Files: an output is written under a temporary name of its own beside the
// target (see temporary_output.h) and renamed when its task finishes; a
// failed or stopped task removes it, so nothing appears under the target's
// name. A file that took the target's name meanwhile is never replaced: the
// output moves on to the next free "_(new_N)" name, which GetOutputOptions
// reports from the task's end on.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/encoder_priority.h"
#include "engine/encoder_types.h"
#include "engine/option_parser.h"
#include "engine/pause_gate.h"

namespace engine {

class TranscodeInput;
class TranscodeTask;

class TFFEncoder {
 public:
  explicit TFFEncoder(IEncoderEvents* events = nullptr);
  ~TFFEncoder();  // stops running tasks and waits for them
  TFFEncoder(const TFFEncoder&) = delete;
  TFFEncoder& operator=(const TFFEncoder&) = delete;

  // The sink may be changed only while no batch runs.
  void SetEvents(IEncoderEvents* events);

  // Opens the first input of a new task. Returns the task's index, or -1
  // (LastErrorText names the file or the option at fault).
  int AddTask(const std::string& file_name, const TInputOptions& options);
  // Adds a further input to a task (another source for -map, or a part to join).
  bool AddInput(int task, const std::string& file_name, const TInputOptions& options);
  // Sets the task's output: file name, option string and hook flags. With
  // "-c:v copy", -vf, -r, -s and -aspect are accepted only where they ask
  // for nothing but the source's own picture (video_copy_check.h).
  bool SetOutput(int task, const TOutputOptions& output);
  TOutputOptions GetOutputOptions(int task, int output = 0) const;
  // Forget every task, or one (later tasks move down by one). Between
  // batches only; false while a batch runs.
  bool ClearTasks();
  bool RemoveTask(int task);
  int TaskCount() const;

  // Runs every added task that has not run yet, at most max_running at
  // once; the rest start as others end. False when a batch already runs or
  // no task waits.
  bool StartTask(int max_running);
  // Tells every running task to stop, starts no further task, and waits
  // until the batch end has been reported: each stage stops at its next
  // wait or packet, so the wait is as long as one packet's work (a demuxer
  // blocked on a slow source is woken by its interrupt callback). Raises no
  // event itself: the encoder's threads report the stopped tasks.
  void Stop();
  // Lets the running tasks finish and starts no other; the tasks left are
  // reported as never started, as after Stop. Returns at once.
  void StopAfterRunning();
  // Pause holds every task of the batch at its next read of input, each
  // keeping its state, until Resume; a stop passes the pause, and each
  // batch starts unpaused. Any thread.
  void Pause();
  void Resume();
  bool Paused() const;
  // Blocks until the current batch, if any, has ended and its end event
  // has been raised.
  void Wait();
  bool IsWorking() const;

  void SetThreadPriority(TThreadPriority priority) { priority_.Set(priority); }
  TThreadPriority ThreadPriority() const { return priority_.Get(); }

  std::string LastErrorText() const;
  // How a task ended; set before its OnTerminate is raised, so a handler
  // may ask for it (any thread). Empty for a task that has not ended.
  TTaskResult TaskResult(int task) const;

 private:
  enum class State { Added, Pending, Running, Ended };
  struct Task;

  bool Error(const std::string& text) const;
  bool RefuseWhileWorkingLocked(const std::string& what) const;
  Task* FindAddedTask(int task, const std::string& what) const;
  std::string CopyConflict(const Task& t, const TParsedOptions& out) const;
  void LaunchLocked(int index);
  void PrepareLocked(int index);
  void RunTasks(int index);
  // Runs one task; the next one this thread runs, or -1.
  int RunTask(int index);
  void JoinEndedThreads();

  IEncoderEvents* events_;
  EncoderPriority priority_;
  PauseGate pause_;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable batch_ended_;
  std::vector<std::unique_ptr<Task>> tasks_;
  std::vector<std::thread> threads_;  // control threads of this batch, at most max_running_
  bool batch_active_ = false;
  bool stopping_ = false;
  bool end_reporting_ = false;  // the last thread is raising the batch end
  int max_running_ = 1;
  int running_ = 0;
  mutable std::string last_error_;
};

}  // namespace engine
