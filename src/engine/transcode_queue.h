#pragma once
// Bounded queue between two pipeline stages of one task. The end of a
// stream travels as a value (an empty handle) in the queue. Every wait
// checks the task's stop flag, so Stop needs no cooperation from a stage.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace engine {

template <class T>
class TranscodeQueue {
 public:
  TranscodeQueue(size_t capacity, const std::atomic<bool>& stop) : capacity_(capacity), stop_(stop) {}

  // Waits for room. False when the task stops or the consumer has closed
  // the queue (it wants nothing more); the item is then dropped.
  bool Push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (items_.size() >= capacity_ && !closed_ && !stop_) not_full_.wait_for(lock, kPoll);
    if (closed_ || stop_) return false;
    items_.push_back(std::move(item));
    not_empty_.notify_one();
    return true;
  }
  // Waits for an item; nothing when the task stops.
  std::optional<T> Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (items_.empty() && !stop_) not_empty_.wait_for(lock, kPoll);
    if (stop_) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    not_full_.notify_one();
    return item;
  }
  // Consumer side: no further items are wanted; waiting producers return.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    items_.clear();
    not_full_.notify_all();
  }
  bool IsClosed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }
  // Wakes every waiter so that it sees the stop flag at once.
  void Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    not_full_.notify_all();
    not_empty_.notify_all();
  }

 private:
  static constexpr std::chrono::milliseconds kPoll{50};
  const size_t capacity_;
  const std::atomic<bool>& stop_;
  mutable std::mutex mutex_;  // guards items_ and closed_
  std::condition_variable not_full_, not_empty_;
  std::deque<T> items_;
  bool closed_ = false;
};

}  // namespace engine
