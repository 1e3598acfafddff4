#pragma once
// Bounded queue between two of the player's threads. Items carry the seek
// serial they belong to; a seek flushes the queues and consumers drop items
// of an older serial. Abort wakes every waiter for good (closing).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace engine {

template <class T>
class PlayerQueue {
 public:
  explicit PlayerQueue(size_t capacity) : capacity_(capacity) {}

  // Waits for room; false once aborted (the item is dropped).
  bool Push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    not_full_.wait(lock, [&] { return aborted_ || items_.size() < capacity_; });
    if (aborted_) return false;
    items_.push_back(std::move(item));
    not_empty_.notify_all();
    return true;
  }
  // Waits for an item; nothing once aborted.
  std::optional<T> Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    not_empty_.wait(lock, [&] { return aborted_ || !items_.empty(); });
    return TakeLocked();
  }
  // Waits at most until `deadline` or a Kick; nothing when still empty
  // then or aborted.
  template <class TimePoint>
  std::optional<T> PopUntil(TimePoint deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned kicks = kicks_;
    not_empty_.wait_until(lock, deadline, [&] { return aborted_ || !items_.empty() || kicks_ != kicks; });
    return TakeLocked();
  }
  // Wakes a waiting PopUntil without an item (the consumer has news).
  void Kick() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++kicks_;
    not_empty_.notify_all();
  }
  std::optional<T> TryPop() {
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeLocked();
  }
  // A copy of the next item's field, without taking it.
  template <class F>
  auto PeekWith(F f) const -> std::optional<decltype(f(std::declval<const T&>()))> {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) return std::nullopt;
    return f(items_.front());
  }
  // Drops the items of every serial but `serial` (a seek's), so that a
  // producer waiting for room goes on and sees the seek.
  void DropStale(int serial) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(items_, [&](const T& item) { return item.Serial != serial; });
    not_full_.notify_all();
  }
  void Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    items_.clear();
    not_full_.notify_all();
    not_empty_.notify_all();
  }
  size_t Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }
  bool Full() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size() >= capacity_;
  }

 private:
  std::optional<T> TakeLocked() {
    if (aborted_ || items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    not_full_.notify_all();
    return item;
  }

  const size_t capacity_;
  mutable std::mutex mutex_;  // guards items_ and aborted_
  std::condition_variable not_full_, not_empty_;
  std::deque<T> items_;
  bool aborted_ = false;
  unsigned kicks_ = 0;
};

}  // namespace engine
