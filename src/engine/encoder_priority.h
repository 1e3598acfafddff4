#pragma once
// Thread priority of the encoder's worker threads. Each worker registers
// itself while it runs; a change applies to every registered thread and to
// threads started later (codec threads inherit their creator's nice value).
// Raising above the process's limit may be refused; that is ignored.
#include <mutex>
#include <set>

#include "engine/encoder_types.h"

namespace engine {

class EncoderPriority {
 public:
  void Set(TThreadPriority priority);
  TThreadPriority Get() const;
  // Called by a worker thread on entry and exit.
  void EnterThread();
  void LeaveThread();

 private:
  mutable std::mutex mutex_;  // guards priority_ and threads_
  TThreadPriority priority_ = TThreadPriority::Normal;
  std::set<int> threads_;  // kernel thread ids
};

// RAII registration of the calling thread.
class PriorityScope {
 public:
  explicit PriorityScope(EncoderPriority* p) : p_(p) {
    if (p_) p_->EnterThread();
  }
  ~PriorityScope() {
    if (p_) p_->LeaveThread();
  }
  PriorityScope(const PriorityScope&) = delete;
  PriorityScope& operator=(const PriorityScope&) = delete;

 private:
  EncoderPriority* p_;
};

}  // namespace engine
