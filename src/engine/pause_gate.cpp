#include "engine/pause_gate.h"

namespace engine {

void PauseGate::Pause() { paused_ = true; }

void PauseGate::Resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = false;
  }
  changed_.notify_all();
}

void PauseGate::Wake() {
  // Taking the lock orders the wake after a waiter's look at the flags.
  { std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
}

void PauseGate::WaitWhilePaused(StopSignal& stop) {
  if (!paused_) return;
  stop.Attach(this);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !paused_ || bool(stop); });
  }
  stop.Detach(this);
}

}  // namespace engine
