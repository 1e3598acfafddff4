#pragma once
// State shared by the stages of one running task.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "engine/encoder_priority.h"
#include "engine/encoder_types.h"
#include "engine/pause_gate.h"
#include "engine/transcode_stop.h"
#include "settings/processors.h"

namespace engine {

class TranscodeContext {
 public:
  int task = 0;
  IEncoderEvents* events = nullptr;  // may be null
  // One hook call at a time for this task (the input and output hooks and
  // VideoInputHookFirstRow share it); other tasks' hooks run meanwhile.
  std::mutex hook_mutex;
  EncoderPriority* priority = nullptr;
  PauseGate* pause = nullptr;  // the batch's; null: never paused
  // Codec threads each codec of the task may use: its share of the
  // processors while tasks run side by side; 0 leaves it to the codec.
  int thread_budget = 0;
  // Set by Stop or by the first failure; every stage checks it at each wait.
  StopSignal stop;
  std::atomic<bool> user_stop{false};
  // Packets the decoders refused and dropped (see DecodeErrors).
  std::atomic<int64_t> dropped_packets{0};

  // Records the first failure ("task 2, video encoder: ...") and stops the task.
  void Fail(const std::string& stage, const std::string& text) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (error_.empty()) error_ = "task " + std::to_string(task) + ", " + stage + ": " + text;
    }
    stop.Set();
  }
  // As Fail, with `text` as the whole error text.
  void FailWithText(const std::string& text) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (error_.empty()) error_ = text;
    }
    stop.Set();
  }
  bool Failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !error_.empty();
  }
  std::string Error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

 private:
  mutable std::mutex mutex_;  // guards error_
  std::string error_;
};

}  // namespace engine
