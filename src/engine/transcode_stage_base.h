#pragma once
// The one shape of every stage of a task's pipeline, after libhb's work
// objects: a stage is opened before the task's threads start, then takes
// units (packets, frames, mux items) one at a time from its bounded input
// queue, hands what it makes to the next stage's queue, and is flushed when
// it wants no more. RunStage is the one loop that drives them all.
//
// Threads: Open on the task's thread before any stage runs; Process, Flush
// and Close on the stage's own thread only. A stage fails by calling
// TranscodeContext::Fail, which stops the whole task.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/encoder_priority.h"
#include "engine/transcode_context.h"
#include "engine/transcode_queue.h"

namespace engine {

// What a task runs on a thread of its own: a stage, or a source such as
// the demuxer that reads its units from a file instead of a queue.
class TranscodeWorker {
 public:
  virtual ~TranscodeWorker() = default;
  virtual void Run() = 0;
};

template <class Unit>
class TranscodeStage : public TranscodeWorker {
 public:
  // `capacity` and `resume_at`: those of the input queue (see TranscodeQueue).
  TranscodeStage(TranscodeContext& ctx, size_t capacity, size_t resume_at = SIZE_MAX)
      : ctx_(ctx), input_(capacity, ctx.stop, resume_at) {}
  TranscodeStage(const TranscodeStage&) = delete;
  TranscodeStage& operator=(const TranscodeStage&) = delete;

  // Where upstream stages push this stage's units.
  TranscodeQueue<Unit>& Input() { return input_; }

  // Before the threads start; false with `error` set on failure.
  virtual bool Open(std::string& error) {
    (void)error;
    return true;
  }
  // One unit; an empty handle ends the stream. False when the stage wants
  // nothing more: its input ended, it has all it needs (-t), or it failed.
  virtual bool Process(Unit unit) = 0;
  // After the last unit, unless the task stops: hands on what the stage
  // still holds and ends its output stream.
  virtual void Flush() = 0;
  // Last, whatever happened: frees what only the running stage needed.
  virtual void Close() {}

  // The one loop of every stage.
  void Run() final {
    PriorityScope scope(ctx_.priority);
    for (;;) {
      std::optional<Unit> unit = input_.Pop();
      if (!unit || !Process(std::move(*unit))) break;
    }
    input_.Close();  // producers still pushing return at once
    if (!ctx_.stop) Flush();
    Close();
  }

 protected:
  // Records the failure of `stage` and stops the task; false for returns.
  bool Fail(const std::string& stage, const std::string& text) {
    ctx_.Fail(stage, text);
    return false;
  }

  TranscodeContext& ctx_;

 private:
  TranscodeQueue<Unit> input_;
};

}  // namespace engine
