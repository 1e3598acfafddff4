#pragma once
// Records and callbacks of the player (TFFPlayer).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/encoder_types.h"

struct AVFrame;

namespace engine {

// A picture ready to be shown: the source frame converted once by
// libswscale to the display size. Pixel layout: 24-bit BGR rows (Bits 24)
// or 32-bit BGRA rows with opaque alpha (Bits 32), top row first, Stride
// bytes apart; Stride is a multiple of 4 and the buffer is padded as
// FFmpeg pads its pictures. Immutable once handed out; the last holder
// frees it.
struct TPlayerPicture {
  const uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  int BitsPerPixel = 32;
  int64_t Position = 0;            // presentation time, microseconds from the file's start
  uintptr_t Window = 0;            // the window handle given to OpenMedia
  std::string SubtitleText;        // the chosen subtitle stream's text at Position ("" none)
  std::shared_ptr<AVFrame> Frame;  // owns the pixels
};

// Receives the player's news. OnPlayerWake comes from any of the player's
// threads and must only arrange for TFFPlayer::DeliverEvents to run soon on
// the thread that owns the player (the UI thread); it must not block or call
// back into the player. OnPosition and OnPicture are called from inside
// DeliverEvents, so on that thread. The hooks run on the player's own
// threads, one call at a time per hook, and must stay short.
class IPlayerEvents {
 public:
  virtual ~IPlayerEvents() = default;
  virtual void OnPlayerWake() = 0;
  // The playing position, microseconds: about every 100 ms while playing,
  // once after every seek has landed, once when playback reaches the end.
  virtual void OnPosition(int64_t /*position_us*/) {}
  // The picture to show now (unless DisableDisplay is set).
  virtual void OnPicture(std::shared_ptr<const TPlayerPicture> /*picture*/) {}
  // Playback reached the end of the file; the player pauses there.
  virtual void OnEnded() {}
  // Video hook (VideoHook set): each picture before it is shown, in the
  // layout SetHookBitDepth chose, changeable in place; from the playback
  // thread. time_us: the picture's time.
  virtual void OnVideoHook(THookFrame& /*frame*/, int64_t /*time_us*/) {}
  // Audio hook (AudioHook set): decoded samples as interleaved signed 16-bit
  // values before volume and mute, from the audio thread.
  virtual void OnAudioHook(int16_t* /*samples*/, int /*frames*/, int /*channels*/, int64_t /*time_us*/) {}
};

}  // namespace engine
