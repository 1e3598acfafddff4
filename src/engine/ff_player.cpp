/*
 * Plays one file with a presenter thread beside the decoding threads. The owner's calls change the
 * session's shared state and kick the presenter, which takes decoded pictures, shows each when the
 * clock reaches it and posts positions. A seek hands out a new serial, and pictures and positions
 * of another serial are dropped, so nothing from before a seek appears after it. Results go back
 * through single pending slots under events_mutex_, which DeliverEvents empties on the owner's
 * thread. Threads start last in Open and are joined before the session is freed.
 */
#include "engine/ff_player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>

#include "engine/media_open.h"
#include "engine/packed_picture.h"
#include "engine/player_audio.h"
#include "engine/player_demux.h"
#include "engine/player_video.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
// The interval of position events, and also the longest the presenter sleeps, so a change that
// nobody kicks for is noticed within one tick.
constexpr auto kTick = std::chrono::milliseconds(100);
// Holds for opening and for analysing separately, as OpenMediaFile arms the limit anew between
// them: together they may take about 20 seconds.
constexpr auto kOpenTimeout = std::chrono::seconds(10);

// Cover art in a music file is stored as a video stream of one picture; leaving it out lets such a
// file play as audio only.
bool IsPlayableVideo(const AVStream* st) {
  return st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

}  // namespace

// One open file: its threads and what they share.
struct TFFPlayer::Session {
  // Declared first and so destroyed last: the members below are given references or pointers into
  // it.
  PlayerShared shared;
  ReadBounds bounds;  // outlives the file
  InputContextPtr fmt;
  std::unique_ptr<PlayerVideo> video;
  std::unique_ptr<PlayerAudio> audio;
  std::unique_ptr<PlayerDemuxer> demux;
  std::thread presenter;
  int audio_stream = -1;        // the chosen audio stream, played or not
  std::atomic<int> landed{-1};  // the serial whose seek has landed
  std::mutex wake_mutex;        // guards kicks
  std::condition_variable wake;
  // A count, not a flag: the presenter compares it with the value read when its wait began, so a
  // spurious wake-up does not end the wait.
  unsigned kicks = 0;
  // Presenter thread only:
  int video_done = -1;    // serial whose last picture has been shown
  int64_t shown_end = 0;  // end of the last shown picture
  // Keeps CheckEnd from reporting one end twice; after a seek the serial differs and the end can
  // be reported again.
  int ended_serial = -1;
};

TFFPlayer::TFFPlayer(IPlayerEvents* events) : events_(events) {}
TFFPlayer::~TFFPlayer() { ClosePlayer(); }

// Frees the session without stopping threads, so Open may call it only before the first Start.
bool TFFPlayer::Fail(const std::string& text) {
  last_error_ = text;
  s_.reset();
  return false;
}

bool TFFPlayer::IsOpen() const { return s_ != nullptr; }

// A new file begins with its default audio and no subtitles. SelectAudioStream calls Open
// directly, so that its reopening keeps both choices.
bool TFFPlayer::OpenMedia(const std::string& path, uintptr_t window, int flags) {
  audio_choice_ = -2;
  subtitle_choice_ = -1;
  return Open(path, window, flags);
}

bool TFFPlayer::Open(const std::string& path, uintptr_t window, int flags) {
  ClosePlayer();
  ended_ = false;
  if (path.empty()) return Fail("no file name");
  path_ = path;
  window_ = window;
  s_ = std::make_unique<Session>();
  Session& s = *s_;
  // Closing interrupts any read; opening and analysing are also bounded in
  // time, playing is not (a paused network file may wait).
  s.bounds.SetStopFlag(&s.shared.Abort);
  s.bounds.SetTimeout(kOpenTimeout);
  MediaOpenOptions open;
  open.probe_size = kProbeSize;
  open.analyze_duration_us = kAnalyzeDurationUs;
  open.bounds = &s.bounds;
  std::string open_error;
  s.fmt = OpenMediaFile(path, open, open_error);
  if (!s.fmt) return Fail(open_error);
  AVFormatContext* raw = s.fmt.get();

  PlayerShared& sh = s.shared;
  sh.Events = events_;
  sh.StartTimeUs = raw->start_time == AV_NOPTS_VALUE ? 0 : raw->start_time;
  // 0 stands for an unknown length; Seek and Position then apply no upper limit.
  sh.DurationUs = raw->duration > 0 ? raw->duration : 0;
  int video_stream = -1;
  if (!disable_video_) {
    int v = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0 && IsPlayableVideo(raw->streams[v])) video_stream = v;
  }
  // A choice that does not fit this file falls back to its best audio stream: 5 in a file of three
  // streams fails the range test, is not -1, and so reaches the search. Only -1 means no audio.
  // The max turns the search's negative error codes into -1.
  if (audio_choice_ >= 0 && audio_choice_ < int(raw->nb_streams) &&
      raw->streams[audio_choice_]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
    s.audio_stream = audio_choice_;
  else if (audio_choice_ != -1)
    s.audio_stream = std::max(-1, av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, video_stream, nullptr, 0));
  std::string error;
  if (video_stream >= 0) {
    s.video = std::make_unique<PlayerVideo>(sh, raw, video_stream, window);
    // A video stream that cannot be decoded is dropped; the file is refused below only if it has
    // no chosen audio stream either.
    if (!s.video->Open(&error)) s.video.reset();
  }
  if (!s.video && s.audio_stream < 0)
    return Fail(error.empty() ? "no audio or video stream to play in " + path : error);
  if (s.audio_stream >= 0) {
    s.audio = std::make_unique<PlayerAudio>(sh, raw, s.audio_stream);
    // Without a device (or a decoder) the file plays on the system clock.
    std::string audio_error;
    if (!s.audio->Open(&audio_error)) s.audio.reset();
  }

  // The settings outlive sessions in the player's own members; they are copied before the threads
  // start, so the first picture and sound already follow them.
  sh.Volume = volume_;
  sh.Mute = mute_;
  sh.AudioHook = audio_hook_;
  sh.VideoHook = video_hook_;
  sh.HookBits = hook_bits_;
  sh.WindowWidth = window_w_;
  sh.WindowHeight = window_h_;
  sh.ScreenWidth = screen_w_;
  sh.ScreenHeight = screen_h_;
  sh.SubtitleStream = subtitle_choice_;
  const bool paused = flags & 1;
  sh.Paused = paused;
  // Serial -1 marks the clock as not yet set for any seek, so the presenter sets it when the first
  // picture lands, unless the audio has done so.
  sh.Clock.Set(0, -1);
  sh.Clock.SetPaused(paused);
  s.demux = std::make_unique<PlayerDemuxer>(sh, raw, s.video.get(), s.audio.get());
  if (s.video) s.video->Start();
  if (s.audio) s.audio->Start();
  s.demux->Start();
  s.presenter = std::thread([this] { Present(); });
  return true;
}

// The order matters: the flag and the queue aborts come first, since a thread blocked on a read or
// a queue could otherwise not be joined. The session is freed only after the last join, because
// the presenter uses the demuxer and the queues until it returns.
void TFFPlayer::ClosePlayer() {
  if (!s_) return;
  Session& s = *s_;
  s.shared.Abort = true;
  Kick();
  if (s.video) {
    s.video->Packets().Abort();
    s.video->Pictures().Abort();
  }
  if (s.audio) s.audio->Packets().Abort();
  s.demux->Stop();
  if (s.presenter.joinable()) s.presenter.join();
  if (s.video) s.video->Stop();
  if (s.audio) s.audio->Stop();
  s_.reset();
  // With the presenter joined nothing can post any more, so events cleared here stay cleared.
  std::lock_guard<std::mutex> lock(events_mutex_);
  position_pending_ = ended_pending_ = false;
  pending_picture_.reset();
  last_picture_.reset();
}

// The presenter sleeps either on `wake` or inside the picture queue, depending on what it lacks,
// so both are woken.
void TFFPlayer::Kick() {
  if (!s_) return;
  {
    std::lock_guard<std::mutex> lock(s_->wake_mutex);
    ++s_->kicks;
    s_->wake.notify_all();
  }
  if (s_->video) s_->video->Pictures().Kick();
}

void TFFPlayer::Pause() {
  if (!s_) return;
  s_->shared.Paused = true;
  s_->shared.Clock.SetPaused(true);
  Kick();
}

void TFFPlayer::Resume() {
  if (!s_) return;
  // CheckEnd left the player paused at the end; the seek gives a new serial, which makes the
  // threads start over from the beginning.
  if (ended_) Seek(0);
  ended_ = false;
  s_->shared.Clock.SetPaused(false);
  s_->shared.Paused = false;
  Kick();
}

bool TFFPlayer::IsPaused() const { return !s_ || s_->shared.Paused; }

void TFFPlayer::Seek(int64_t position_us) {
  if (!s_) return;
  Session& s = *s_;
  const int64_t d = s.shared.DurationUs;
  // In a file of 60,000,000 us a request for 75,000,000 becomes 60,000,000 and a negative one 0.
  position_us = std::max<int64_t>(0, d > 0 ? std::min(position_us, d) : position_us);
  ended_ = false;
  const int serial = s.shared.RequestSeek(position_us);
  // Free the queues at once: a demuxer or decoder waiting for room would
  // otherwise never see the seek while paused.
  if (s.video) {
    s.video->Packets().DropStale(serial);
    s.video->Pictures().DropStale(serial);
  }
  if (s.audio) {
    s.audio->Packets().DropStale(serial);
    s.audio->Chunks().DropStale(serial);
  }
  Kick();
}

// Called by the owner and, through Tick and CheckEnd, by the presenter. Until the seek has landed
// the clock may still belong to the previous position, hence the target.
int64_t TFFPlayer::Position() const {
  if (!s_) return 0;
  auto [serial, target] = s_->shared.SeekNow();
  if (s_->landed != serial) return target;
  const int64_t d = s_->shared.DurationUs;
  const int64_t p = std::max<int64_t>(0, s_->shared.Clock.Get());
  return d > 0 ? std::min(p, d) : p;
}

int64_t TFFPlayer::Duration() const { return s_ ? s_->shared.DurationUs : 0; }
bool TFFPlayer::HasVideo() const { return s_ && s_->video; }
// True for a chosen stream even when no device or decoder opened; AudioDeviceOpen tells the two
// apart.
bool TFFPlayer::HasAudio() const { return s_ && s_->audio_stream >= 0; }
bool TFFPlayer::AudioDeviceOpen() const { return s_ && s_->audio; }

// The displayed size: a turned stream's sides swap.
int TFFPlayer::VideoWidth() const {
  if (!s_ || !s_->video) return 0;
  const AVStream* st = s_->fmt->streams[s_->video->Stream()];
  return OrientationOf(st).Transpose ? st->codecpar->height : st->codecpar->width;
}
int TFFPlayer::VideoHeight() const {
  if (!s_ || !s_->video) return 0;
  const AVStream* st = s_->fmt->streams[s_->video->Stream()];
  return OrientationOf(st).Transpose ? st->codecpar->width : st->codecpar->height;
}

bool TFFPlayer::SelectAudioStream(int stream) {
  if (!s_) {
    if (stream < -1) return false;
    audio_choice_ = stream;
    return true;
  }
  AVFormatContext* fmt = s_->fmt.get();
  if (stream < -1 || stream >= int(fmt->nb_streams) ||
      (stream >= 0 && fmt->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO))
    return false;
  // Only the choice is recorded: going from the default (-2) to the number already playing needs
  // no reopening.
  if (stream == s_->audio_stream) {
    audio_choice_ = stream;
    return true;
  }
  // Both must be read before Open, which closes the session they come from.
  const int64_t position = Position();
  const bool paused = IsPaused();
  audio_choice_ = stream;
  // Opened paused, so that nothing plays from the beginning before the seek to the old position.
  if (!Open(std::string(path_), window_, 1)) return false;
  if (position > 0) Seek(position);
  if (!paused) Resume();
  return true;
}

bool TFFPlayer::SelectSubtitleStream(int stream) {
  if (stream < -1) return false;
  if (s_ && stream >= 0) {
    AVFormatContext* fmt = s_->fmt.get();
    if (stream >= int(fmt->nb_streams) || fmt->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
      return false;
  }
  subtitle_choice_ = stream;
  // Seeking to the current position has the file read again from there for the new stream; an
  // unchanged choice or -1 needs no seek.
  if (s_ && s_->shared.SubtitleStream.exchange(stream) != stream && stream >= 0) Seek(Position());
  return true;
}

void TFFPlayer::RefreshVideoWindow(int width, int height) {
  window_w_ = std::max(0, width);
  window_h_ = std::max(0, height);
  if (s_) {
    s_->shared.WindowWidth = window_w_;
    s_->shared.WindowHeight = window_h_;
  }
  if (last_picture_ && events_ && !disable_display_) events_->OnPicture(last_picture_);
}

bool TFFPlayer::SetHookBitDepth(int bits) {
  if (bits != 24 && bits != 32) return false;
  hook_bits_ = bits;
  if (s_) s_->shared.HookBits = bits;
  return true;
}

// Like the setters below, keeps the value for the next Open and passes it to a running session.
void TFFPlayer::SetAudioVolume(int volume) {
  volume_ = std::clamp(volume, 0, 128);
  if (s_) s_->shared.Volume = volume_;
}

void TFFPlayer::SetMute(bool mute) {
  mute_ = mute;
  if (s_) s_->shared.Mute = mute;
}

void TFFPlayer::SetAudioHook(bool on) {
  audio_hook_ = on;
  if (s_) s_->shared.AudioHook = on;
}

void TFFPlayer::SetVideoHook(bool on) {
  video_hook_ = on;
  if (s_) s_->shared.VideoHook = on;
}

void TFFPlayer::SetScreenSize(int width, int height) {
  screen_w_ = std::max(0, width);
  screen_h_ = std::max(0, height);
  if (s_) {
    s_->shared.ScreenWidth = screen_w_;
    s_->shared.ScreenHeight = screen_h_;
  }
}

// ---- events ----

void TFFPlayer::PostPosition(int64_t position, int serial) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    position_pending_ = true;
    pending_position_ = position;
    position_serial_ = serial;
    wake = !wake_pending_;
    wake_pending_ = true;
  }
  if (wake && events_) events_->OnPlayerWake();
}

void TFFPlayer::PostPicture(std::shared_ptr<TPlayerPicture> picture, int serial) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    // Replaces a picture not yet delivered, so a slow owner skips pictures instead of piling them
    // up.
    pending_picture_ = std::move(picture);
    picture_serial_ = serial;
    wake = !wake_pending_;
    wake_pending_ = true;
  }
  if (wake && events_) events_->OnPlayerWake();
}

// Takes everything under the lock but calls the handlers without it, since a handler may call
// methods that lock events_mutex_ themselves, such as ClosePlayer.
void TFFPlayer::DeliverEvents() {
  std::shared_ptr<TPlayerPicture> picture;
  bool position = false, ended = false;
  int64_t p = 0;
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    wake_pending_ = false;
    picture = std::move(pending_picture_);
    position = position_pending_;
    p = pending_position_;
    ended = ended_pending_;
    position_pending_ = ended_pending_ = false;
    // What was posted before the latest seek is out of date.
    const int serial = s_ ? s_->shared.Serial() : -1;
    if (picture_serial_ != serial) picture.reset();
    if (position_serial_ != serial) position = false;
  }
  if (!events_) return;
  if (picture) {
    last_picture_ = picture;
    if (!disable_display_) events_->OnPicture(picture);
  }
  if (position) events_->OnPosition(p);
  if (ended) events_->OnEnded();
}

// ---- the playback thread: shows pictures on time and raises positions ----

void TFFPlayer::Present() {
  Session& s = *s_;
  PlayerShared& sh = s.shared;
  std::optional<PlayerPictureItem> pending;
  auto next_tick = Clock::now() + kTick;
  while (!sh.Abort) {
    const auto [serial, target] = sh.SeekNow();
    if (s.video && !pending) pending = s.video->Pictures().TryPop();
    if (pending && pending->Serial != serial) {
      pending.reset();
      continue;
    }
    // The end item follows the last picture of its serial and is never shown; it only records that
    // video has finished.
    if (pending && pending->Eof) {
      s.video_done = serial;
      pending.reset();
      continue;
    }
    auto deadline = next_tick;
    if (s.landed != serial && (!s.video || s.video_done == serial)) {
      // Nothing to show for this seek (no video, or no picture left): it
      // lands at the target.
      if (sh.Clock.Serial() != serial) sh.Clock.Set(target, serial);
      s.landed = serial;
      PostPosition(target, serial);
      next_tick = Clock::now() + kTick;
    } else if (pending && s.landed != serial) {
      // The first picture of a seek is shown at once, paused or not.
      const int64_t position = pending->Picture->Position;
      if (sh.Clock.Serial() != serial || !s.audio) sh.Clock.Set(position, serial);
      Show(*pending);
      // Set after the clock: Position trusts the clock as soon as `landed` matches, and would
      // otherwise report the old time.
      s.landed = serial;
      PostPosition(position, serial);
      pending.reset();
      next_tick = Clock::now() + kTick;
      continue;
    } else if (pending && !sh.Paused) {
      bool keep = false;
      if (ShowDue(*pending, &keep)) {
        pending.reset();
        continue;
      }
      if (!keep) {
        pending.reset();
        continue;
      }
      // With a picture at 1,040,000 and the clock at 1,015,000 the wait is 25 ms, or less if a
      // tick is nearer. The 1 ms minimum covers a clock that has passed the picture since ShowDue
      // looked.
      const int64_t delay = pending->Picture->Position - sh.Clock.Get();
      deadline = std::min(deadline, Clock::now() + std::chrono::microseconds(std::max<int64_t>(delay, 1000)));
    }
    if (!sh.Paused && Clock::now() >= next_tick) {
      Tick();
      next_tick = Clock::now() + kTick;
      continue;
    }
    if (!sh.Paused && CheckEnd()) continue;
    // While paused next_tick is not moved on and soon lies in the past; waiting for it would make
    // the loop spin.
    if (sh.Paused) deadline = Clock::now() + kTick;
    if (s.video && !pending) {
      pending = s.video->Pictures().PopUntil(deadline);
    } else {
      std::unique_lock<std::mutex> lock(s.wake_mutex);
      const unsigned kicks = s.kicks;
      s.wake.wait_until(lock, deadline, [&] { return s.kicks != kicks || sh.Abort.load(); });
    }
  }
}

// Shows `item` when it is due (true). Otherwise `keep` says whether to wait
// for it (false: it came too late and a later picture is ready: dropped).
bool TFFPlayer::ShowDue(PlayerPictureItem& item, bool* keep) {
  Session& s = *s_;
  const int serial = item.Serial;
  const int64_t delay = item.Picture->Position - s.shared.Clock.Get();
  *keep = true;
  if (delay > 0) return false;
  // Late by more than its own duration: a 40,000 us picture is shown when 30,000 late, but dropped
  // when 50,000 late if another picture of this serial is queued. Without a successor it is shown
  // all the same.
  if (delay < -item.Duration) {
    auto next = s.video->Pictures().PeekWith(
        [&](const PlayerPictureItem& n) { return n.Serial == serial && !n.Eof; });
    if (next && *next) {
      ++dropped_;
      *keep = false;
      return false;
    }
  }
  Show(item);
  return true;
}

// Everything needed from the picture is read or filled in before PostPicture takes it over.
void TFFPlayer::Show(PlayerPictureItem& item) {
  Session& s = *s_;
  TPlayerPicture& picture = *item.Picture;
  last_drift_ = picture.Position - s.shared.Clock.Get();
  s.shown_end = picture.Position + item.Duration;
  if (s.shared.SubtitleStream >= 0) picture.SubtitleText = s.demux->SubtitleAt(picture.Position);
  if (!disable_display_) PostPicture(std::move(item.Picture), item.Serial);
}

void TFFPlayer::Tick() { PostPosition(Position(), s_->shared.Serial()); }

// At the end of every stream the player pauses there and says so once.
bool TFFPlayer::CheckEnd() {
  Session& s = *s_;
  PlayerShared& sh = s.shared;
  const int serial = sh.Serial();
  if (s.ended_serial == serial || s.landed != serial || !s.demux->AtEnd(serial)) return false;
  if (s.video && s.video_done != serial) return false;
  if (s.audio && !s.audio->Drained(serial)) return false;
  // On the system clock the last picture keeps its full time: shown at 9,960,000 for 40,000, it
  // ends at 10,000,000. Without video the file's duration decides.
  if (!s.audio) {
    const int64_t end = s.video ? s.shown_end : sh.DurationUs;
    if (sh.Clock.Get() < end) return false;
  }
  s.ended_serial = serial;
  sh.Paused = true;
  sh.Clock.SetPaused(true);
  ended_ = true;
  const int64_t p = Position();
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    // Set before PostPosition, whose wake serves both events.
    ended_pending_ = true;
  }
  PostPosition(p, serial);
  return true;
}

}  // namespace engine
