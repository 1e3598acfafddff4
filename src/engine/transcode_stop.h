#pragma once
// The stop flag of one task. Set() also wakes every queue attached to it,
// so a stage blocked in a queue sees the stop at once instead of polling.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace engine {

class StopSignal {
 public:
  // Something that blocks and must look at the flag again when it is set.
  class Waiter {
   public:
    virtual void Wake() = 0;

   protected:
    ~Waiter() = default;
  };

  // Any thread.
  void Set() {
    flag_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Waiter* w : waiters_) w->Wake();
  }
  explicit operator bool() const { return flag_.load(); }
  // For libavformat's interrupt callback, which reads the flag directly.
  const std::atomic<bool>& Flag() const { return flag_; }

  void Attach(Waiter* w) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiters_.push_back(w);
  }
  void Detach(Waiter* w) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), w), waiters_.end());
  }

 private:
  std::atomic<bool> flag_{false};
  std::mutex mutex_;  // guards waiters_; taken before a waiter's own lock
  std::vector<Waiter*> waiters_;
};

}  // namespace engine
