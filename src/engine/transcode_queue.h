#pragma once
// Bounded queue between two pipeline stages of one task. The end of a
// stream travels as a value (an empty handle) in the queue. Waits block on
// condition variables; the task's stop signal and the consumer's Close
// wake them, so a stop takes effect at once and needs no cooperation from
// a stage.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "engine/transcode_stop.h"

namespace engine {

template <class T>
class TranscodeQueue final : private StopSignal::Waiter {
 public:
  // A full queue takes items again once it holds `resume_at` or fewer (by
  // default at once, when one was taken). A low mark lets a producer and a
  // consumer of equal pace trade places in runs instead of at every item.
  TranscodeQueue(size_t capacity, StopSignal& stop, size_t resume_at = SIZE_MAX)
      : capacity_(capacity),
        resume_at_(resume_at < capacity ? resume_at : (capacity > 0 ? capacity - 1 : 0)),
        stop_(stop) {
    stop_.Attach(this);
  }
  ~TranscodeQueue() { stop_.Detach(this); }
  TranscodeQueue(const TranscodeQueue&) = delete;
  TranscodeQueue& operator=(const TranscodeQueue&) = delete;

  // Waits for room. False when the task stops or the consumer has closed
  // the queue (it wants nothing more); the item is then dropped.
  bool Push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (items_.size() >= capacity_)
      not_full_.wait(lock, [this] { return items_.size() <= resume_at_ || closed_ || stop_; });
    if (closed_ || stop_) return false;
    items_.push_back(std::move(item));
    not_empty_.notify_one();
    return true;
  }
  // Waits for an item; nothing when the task stops.
  std::optional<T> Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    not_empty_.wait(lock, [this] { return !items_.empty() || stop_; });
    if (stop_) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    if (items_.size() == resume_at_) not_full_.notify_all();
    return item;
  }
  // Consumer side: no further items are wanted; waiting producers return.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    items_.clear();
    not_full_.notify_all();
  }

 private:
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    not_full_.notify_all();
    not_empty_.notify_all();
  }

  const size_t capacity_;
  const size_t resume_at_;
  StopSignal& stop_;
  std::mutex mutex_;  // guards items_ and closed_
  std::condition_variable not_full_, not_empty_;
  std::deque<T> items_;
  bool closed_ = false;
};

}  // namespace engine
