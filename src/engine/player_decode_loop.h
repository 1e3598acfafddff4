#pragma once
// The serial decode loop that the player's video and audio stages share:
// packets of a dead serial are dropped, a new serial (a seek) flushes the
// codec, every packet is sent once and every frame it gives is handed on,
// and the end of the file is handed on after the codec's last frames.
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/player_queue.h"
#include "engine/player_shared.h"

namespace engine {

struct PlayerDecodeSteps {
  // Before a packet is sent (the video stage skips pictures before a seek's
  // target); may be empty.
  std::function<void(const AVPacket* packet, int64_t target)> BeforeSend;
  // After the codec was flushed for a new serial; may be empty.
  std::function<void()> NewSerial;
  // A decoded frame of `serial`; false ends the loop.
  std::function<bool(AVFrame* frame, int serial, int64_t target)> Frame;
  // The end of the file for `serial`, every frame handed on; false ends the loop.
  std::function<bool(int serial)> End;
};

// Runs until the queue is aborted or a step ends it. A packet the codec
// refuses (damaged) is counted in `refused` and skipped: the codec recovers
// at the next one.
void RunPlayerDecodeLoop(PlayerQueue<PlayerPacket>& packets, const PlayerShared& shared,
                         AVCodecContext* codec, AVFrame* frame, const PlayerDecodeSteps& steps,
                         std::atomic<int64_t>& refused);

}  // namespace engine
