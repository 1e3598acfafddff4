/*
 * Stores a position together with the moment it was set and adds the elapsed time on each read, so
 * a running clock needs no thread to advance it.
 */
#include "engine/player_clock.h"

namespace engine {

int64_t PlayerClock::NowLocked(Clock::time_point now) const {
  if (paused_) return position_;
  return position_ + std::chrono::duration_cast<std::chrono::microseconds>(now - set_at_).count();
}

int64_t PlayerClock::Get(int* serial) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (serial) *serial = serial_;
  return NowLocked(Clock::now());
}

void PlayerClock::Set(int64_t position_us, int serial) { SetAt(position_us, serial, Clock::now()); }

void PlayerClock::SetAt(int64_t position_us, int serial, Clock::time_point when) {
  std::lock_guard<std::mutex> lock(mutex_);
  position_ = position_us;
  set_at_ = when;
  serial_ = serial;
}

void PlayerClock::SetPaused(bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (paused == paused_) return;
  const Clock::time_point now = Clock::now();
  // Folds the elapsed time in before the flag flips: set at 5,000,000 and paused 2 s later, it
  // holds 7,000,000. On resuming, position_ keeps its value and set_at_ moves to now, so the pause
  // isn't counted.
  position_ = NowLocked(now);
  set_at_ = now;
  paused_ = paused;
}

bool PlayerClock::Paused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}

int PlayerClock::Serial() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return serial_;
}

}  // namespace engine
