#pragma once
// TFFPlayer: plays one media file at a time for the program's windows. The
// file is read by a demux thread, decoded by an audio and a video thread,
// played through SDL's audio callback with the audio clock as master, and
// its pictures are converted once to the display size and handed, on the
// owner's thread, to the window whose handle OpenMedia was given. Without an
// audio stream or an audio device (SDL's dummy driver counts as none) the
// system clock is the master and video still plays.
//
// Threads: every method is for the owning thread (the UI thread), which
// must also call DeliverEvents whenever the event sink's OnPlayerWake asks
// for it; position and picture events arrive from inside DeliverEvents.
// The hooks run on the player's threads (see IPlayerEvents). Nothing blocks
// the owner for long: OpenMedia reads the file's header (bounded by a
// time-out), ClosePlayer only wakes and joins the threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/player_types.h"

namespace engine {

class PlayerAudio;
class PlayerDemuxer;
class PlayerVideo;
struct PlayerShared;
struct PlayerPictureItem;

class TFFPlayer {
 public:
  explicit TFFPlayer(IPlayerEvents* events = nullptr);
  ~TFFPlayer();
  TFFPlayer(const TFFPlayer&) = delete;
  TFFPlayer& operator=(const TFFPlayer&) = delete;

  // Only while closed.
  void SetEvents(IPlayerEvents* events) { events_ = events; }

  // Opens `path` for playing into `window` (an opaque handle handed back in
  // every picture). flags & 1: open paused, showing the first picture.
  // Closes any file open before. On failure the player stays closed and
  // LastErrorText says why.
  bool OpenMedia(const std::string& path, uintptr_t window, int flags = 0);
  // Stops playing and frees the file; joins the player's threads, which
  // takes a few milliseconds.
  void ClosePlayer();
  bool IsOpen() const;

  void Pause();
  // Plays on; at the end of the file it starts again from the beginning.
  void Resume();
  bool IsPaused() const;
  bool IsEnded() const { return ended_; }
  // Moves to `position_us` (from the file's start, clamped to the file):
  // to the key frame before it, decoding forward to the first picture at
  // or after it, which is shown even when paused. One position event
  // follows when it has landed.
  void Seek(int64_t position_us);
  // The playing position, microseconds: the seek target until the seek has
  // landed, then the master clock (held while paused).
  int64_t Position() const;
  int64_t Duration() const;
  bool HasVideo() const;
  bool HasAudio() const;
  // Plays through a sound device (false: on the system clock).
  bool AudioDeviceOpen() const;
  int VideoWidth() const;
  int VideoHeight() const;

  // Engine stream numbers (the file's stream index); -1 for none. Fails
  // for a number that is not a stream of that kind. Changing the audio
  // stream of an open file reopens it at the same position.
  bool SelectAudioStream(int stream);
  bool SelectSubtitleStream(int stream);
  int AudioStream() const { return audio_choice_; }
  int SubtitleStream() const { return subtitle_choice_; }

  // The window's size changed (or it wants the picture again): pictures
  // from now on are made for it, and the last one is handed out again.
  void RefreshVideoWindow(int width, int height);
  // 24 or 32: the layout the video hook gets.
  bool SetHookBitDepth(int bits);

  // Settings, for any time.
  void SetAudioVolume(int volume);  // 0..128, clamped
  int AudioVolume() const { return volume_; }
  void SetMute(bool mute);
  bool Mute() const { return mute_; }
  void SetAudioHook(bool on);
  bool AudioHook() const { return audio_hook_; }
  void SetVideoHook(bool on);
  bool VideoHook() const { return video_hook_; }
  // Applied by the next OpenMedia: no video decoding at all / no pictures
  // handed to the window (the video hook still runs). DisableDisplay also
  // works while playing.
  void SetDisableVideo(bool on) { disable_video_ = on; }
  bool DisableVideo() const { return disable_video_; }
  void SetDisableDisplay(bool on) { disable_display_ = on; }
  bool DisableDisplay() const { return disable_display_; }
  // The picture size to make; 0 fits the window.
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return screen_w_; }
  int ScreenHeight() const { return screen_h_; }

  // Runs the pending events (owner's thread).
  void DeliverEvents();

  // The last shown picture's time minus the master clock at showing,
  // microseconds (the benchmark's drift figure), and pictures dropped late.
  int64_t LastDrift() const { return last_drift_; }
  int DroppedPictures() const { return dropped_; }

  const std::string& LastErrorText() const { return last_error_; }

 private:
  struct Session;
  bool Fail(const std::string& text);
  bool Open(const std::string& path, uintptr_t window, int flags);
  void Present();
  bool ShowDue(PlayerPictureItem& item, bool* keep);
  void Show(PlayerPictureItem& item);
  void Tick();
  bool CheckEnd();
  void PostPosition(int64_t position, int serial);
  void PostPicture(std::shared_ptr<TPlayerPicture> picture, int serial);
  void Kick();

  IPlayerEvents* events_;
  std::unique_ptr<Session> s_;
  std::string path_;
  uintptr_t window_ = 0;
  std::string last_error_;
  int audio_choice_ = -2;  // -2: the file's default
  int subtitle_choice_ = -1;
  int volume_ = 128;
  bool mute_ = false;
  bool audio_hook_ = false;
  bool video_hook_ = false;
  int hook_bits_ = 24;
  bool disable_video_ = false;
  std::atomic<bool> disable_display_{false};
  int screen_w_ = 0, screen_h_ = 0;
  int window_w_ = 0, window_h_ = 0;
  std::atomic<bool> ended_{false};
  std::atomic<int64_t> last_drift_{0};
  std::atomic<int> dropped_{0};

  std::mutex events_mutex_;  // guards the pending events below
  bool wake_pending_ = false;
  bool position_pending_ = false;
  int64_t pending_position_ = 0;
  int position_serial_ = 0, picture_serial_ = 0;  // events of an older seek are dropped
  bool ended_pending_ = false;
  std::shared_ptr<TPlayerPicture> pending_picture_;
  std::shared_ptr<TPlayerPicture> last_picture_;  // owner's thread only
};

}  // namespace engine
