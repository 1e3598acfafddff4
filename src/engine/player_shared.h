#pragma once
// State that the player's threads share: the seek serial and target, the
// pause flag, the master clock and the settings the UI thread may change
// while playing. Each field is atomic or guarded by the mutex named beside
// it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "engine/av_ptr.h"
#include "engine/player_clock.h"
#include "engine/player_types.h"

namespace engine {

// Opens the decoder of `st` into `out` (`threads`: the codec's own choice
// of threads). False with `error` naming the `kind` of stream.
bool OpenStreamDecoder(const AVStream* st, bool threads, const char* kind, CodecContextPtr& out,
                       std::string* error);

// A packet for a decoder; `eof` marks the end of the file for `serial`.
struct PlayerPacket {
  PacketPtr Packet;
  int Serial = 0;
  bool Eof = false;
};

struct PlayerShared {
  std::atomic<bool> Abort{false};
  std::atomic<bool> Paused{true};
  std::atomic<int> Volume{128};  // 0..128, SDL's mixing scale
  std::atomic<bool> Mute{false};
  std::atomic<bool> AudioHook{false};
  std::atomic<bool> VideoHook{false};
  std::atomic<int> HookBits{24};
  std::atomic<int> WindowWidth{0}, WindowHeight{0};  // 0: unknown, the source's size
  std::atomic<int> ScreenWidth{0}, ScreenHeight{0};  // 0: fit the window
  std::atomic<int> SubtitleStream{-1};
  int64_t StartTimeUs = 0;  // the file's start; positions count from it
  int64_t DurationUs = 0;   // set before the threads start
  IPlayerEvents* Events = nullptr;
  PlayerClock Clock;  // the master clock

  // Seeks. Every seek gets a new serial; items of an older serial are dead.
  int Serial() const { return serial_.load(); }
  // The serial now and the position its first picture must reach.
  std::pair<int, int64_t> SeekNow() const {
    std::lock_guard<std::mutex> lock(seek_mutex_);
    return {serial_.load(), target_};
  }
  // UI thread: starts a seek; returns its serial.
  int RequestSeek(int64_t target_us) {
    std::lock_guard<std::mutex> lock(seek_mutex_);
    target_ = target_us;
    pending_ = true;
    const int s = serial_.load() + 1;
    serial_.store(s);
    seek_wake_.notify_all();
    return s;
  }
  // Demux thread: takes a pending seek (true) or waits up to `wait` for one.
  template <class Duration>
  bool TakeSeek(int* serial, int64_t* target, Duration wait) {
    std::unique_lock<std::mutex> lock(seek_mutex_);
    if (!pending_ && wait.count() > 0)
      seek_wake_.wait_for(lock, wait, [&] { return pending_ || Abort.load(); });
    if (!pending_) return false;
    pending_ = false;
    *serial = serial_.load();
    *target = target_;
    return true;
  }
  void WakeDemuxer() {
    std::lock_guard<std::mutex> lock(seek_mutex_);
    seek_wake_.notify_all();
  }
  // Microseconds from the file's start for a stream timestamp.
  int64_t ToPosition(int64_t ts, AVRational tb) const {
    if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return av_rescale_q(ts, tb, AVRational{1, AV_TIME_BASE}) - StartTimeUs;
  }

 private:
  mutable std::mutex seek_mutex_;  // guards target_ and pending_, and serial_ changes
  std::condition_variable seek_wake_;
  std::atomic<int> serial_{0};
  int64_t target_ = 0;
  bool pending_ = false;
};

}  // namespace engine
