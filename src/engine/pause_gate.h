#pragma once
// Holds the reading threads of a batch while it is paused: a paused task
// reads no input, so its later stages run dry and wait, and every stage
// keeps its state for the resume. A stop always passes the gate. Any thread.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/transcode_stop.h"

namespace engine {

class PauseGate final : private StopSignal::Waiter {
 public:
  void Pause();
  void Resume();
  bool Paused() const { return paused_.load(); }
  // Returns at once while not paused; else when resumed or when `stop` is set.
  void WaitWhilePaused(StopSignal& stop);

 private:
  void Wake() override;

  std::atomic<bool> paused_{false};
  std::mutex mutex_;  // guards the wait on changed_
  std::condition_variable changed_;
};

}  // namespace engine
