#pragma once
#include <memory>
#include <string>
#include <thread>

#include "engine/packed_picture.h"
#include "engine/player_queue.h"
#include "engine/player_shared.h"

namespace engine {

// A picture on its way to the screen; `Eof` marks the end of the stream for
// `Serial`.
struct PlayerPictureItem {
  std::shared_ptr<TPlayerPicture> Picture;
  int Serial = 0;
  bool Eof = false;
  int64_t Duration = 0;  // microseconds the picture lasts
};

// The video decode stage: decodes the packets of one stream, drops the
// pictures before a seek's target, converts each kept picture once to the
// display size and hands it, after the video hook, to the picture queue.
// Runs on a thread of its own between Start and Stop.
class PlayerVideo {
 public:
  PlayerVideo(PlayerShared& shared, AVFormatContext* fmt, int stream, uintptr_t window);
  ~PlayerVideo();

  // Opens the decoder; false with `error` set when it cannot.
  bool Open(std::string* error);
  void Start();
  // Aborts both queues and joins the thread.
  void Stop();

  PlayerQueue<PlayerPacket>& Packets() { return packets_; }
  PlayerQueue<PlayerPictureItem>& Pictures() { return pictures_; }
  int Stream() const { return stream_; }
  int64_t FrameDuration() const { return frame_duration_; }
  // Packets the decoder refused (damaged) and the stage skipped.
  int64_t RefusedPackets() const { return refused_; }

 private:
  void Run();
  void SkipBeforeTarget(const AVPacket* packet, int64_t target);
  void Decoded(AVFrame* frame, int serial, int64_t target);
  bool Emit(AVFrame* frame, int serial);
  std::shared_ptr<TPlayerPicture> Convert(AVFrame* frame);

  PlayerShared& shared_;
  AVFormatContext* fmt_;
  const int stream_;
  const uintptr_t window_;
  const DisplayOrientation orientation_;  // how the stream's pictures are set upright
  CodecContextPtr codec_;
  SwsPtr sws_;
  FramePtr frame_;
  FramePtr candidate_;  // the last picture before the target, for a target past the end
  bool have_candidate_ = false;
  int64_t frame_duration_ = 40000;
  int64_t last_pts_ = 0;
  std::atomic<int64_t> refused_{0};
  PlayerQueue<PlayerPacket> packets_{96};
  PlayerQueue<PlayerPictureItem> pictures_{3};
  std::thread thread_;
};

}  // namespace engine
