#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>

namespace engine {

// A playback clock: a position that runs with the system clock from the
// moment it was last set, unless paused. The audio callback sets the audio
// clock from what it has handed to the device; without audio the clock runs
// on its own. Thread-safe.
class PlayerClock {
 public:
  using Clock = std::chrono::steady_clock;

  // The position now, microseconds. `serial` (optional) receives the seek
  // serial of the data that last set the clock.
  int64_t Get(int* serial = nullptr) const;
  void Set(int64_t position_us, int serial);
  // Sets the clock as of `when` (the audio callback's time).
  void SetAt(int64_t position_us, int serial, Clock::time_point when);
  // Holds (true) or runs on from the held position (false).
  void SetPaused(bool paused);
  bool Paused() const;
  int Serial() const;

 private:
  int64_t NowLocked(Clock::time_point now) const;

  mutable std::mutex mutex_;  // guards everything below
  int64_t position_ = 0;
  Clock::time_point set_at_ = Clock::now();
  bool paused_ = true;
  int serial_ = -1;
};

}  // namespace engine
