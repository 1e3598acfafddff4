#pragma once
#include <SDL.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/player_queue.h"
#include "engine/player_shared.h"

namespace engine {

// Samples converted for the device; `Eof` marks the end of the stream.
struct PlayerAudioChunk {
  std::vector<uint8_t> Data;  // interleaved signed 16-bit
  int64_t Position = 0;       // time of the first sample, microseconds
  int Serial = 0;
  bool Eof = false;
};

// The audio stage: a decode thread that resamples one stream to the
// device's format, and SDL's audio callback that plays it with volume and
// mute and sets the master clock from what it has handed over. Without an
// audio device (no driver, or SDL's dummy driver) Open fails and the player
// runs on the system clock instead.
class PlayerAudio {
 public:
  PlayerAudio(PlayerShared& shared, AVFormatContext* fmt, int stream);
  ~PlayerAudio();

  // Opens the decoder and the device; false with `error` set.
  bool Open(std::string* error);
  void Start();
  void Stop();

  PlayerQueue<PlayerPacket>& Packets() { return packets_; }
  PlayerQueue<PlayerAudioChunk>& Chunks() { return chunks_; }
  int Stream() const { return stream_; }
  // The callback has played the end of the stream of `serial`.
  bool Drained(int serial) const { return drained_serial_.load() == serial; }
  // Packets the decoder refused (damaged) and the stage skipped.
  int64_t RefusedPackets() const { return refused_; }

  // True when SDL has an audio device to play through; SDL's dummy driver
  // does not count. Initialises SDL's audio once.
  static bool DeviceAvailable();

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len);
  void Fill(Uint8* stream, int len);
  void Run();
  bool Decoded(AVFrame* frame, int serial, int64_t target);

  PlayerShared& shared_;
  AVFormatContext* fmt_;
  const int stream_;
  CodecContextPtr codec_;
  SwrPtr swr_;
  FramePtr frame_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  int bytes_per_second_ = 1;
  PlayerQueue<PlayerPacket> packets_{192};
  PlayerQueue<PlayerAudioChunk> chunks_{24};
  std::thread thread_;
  std::atomic<int64_t> refused_{0};
  // Callback thread only:
  std::optional<PlayerAudioChunk> current_;
  size_t read_pos_ = 0;
  std::atomic<int> drained_serial_{-1};
  std::vector<int16_t> hook_buffer_;
};

}  // namespace engine
