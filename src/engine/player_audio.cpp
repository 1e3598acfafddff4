/*
 * Packets pushed into packets_ are decoded on the stage's own thread, resampled to the device's
 * format and queued in chunks_, which SDL's callback drains without waiting. The seek serial
 * travels with each chunk, so the callback can tell sound from before a seek and drop it. Open
 * must succeed before Start, because the thread and the callback both use the codec, converter and
 * device spec it prepares. Stop ends both sides.
 */
#include "engine/player_audio.h"

#include <cstring>
#include <mutex>

#include "engine/player_decode_loop.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace engine {

bool PlayerAudio::DeviceAvailable() {
  static std::once_flag once;
  static bool ready = false;
  // The init result is kept for the life of the process, so a failed first attempt is not retried.
  std::call_once(once, [] {
    // SDL would otherwise turn SIGTERM and SIGINT into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  });
  if (!ready) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && std::strcmp(driver, "dummy") != 0;
}

PlayerAudio::PlayerAudio(PlayerShared& shared, AVFormatContext* fmt, int stream)
    : shared_(shared), fmt_(fmt), stream_(stream), frame_(MakeFrame()) {}

PlayerAudio::~PlayerAudio() { Stop(); }

bool PlayerAudio::Open(std::string* error) {
  if (!OpenStreamDecoder(fmt_->streams[stream_], false, "audio", codec_, error)) return false;
  if (!DeviceAvailable()) {
    *error = "no audio device";
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = codec_->sample_rate > 0 ? codec_->sample_rate : 44100;
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(codec_->ch_layout.nb_channels == 1 ? 1 : 2);
  want.samples = 1024;
  want.callback = &PlayerAudio::Callback;
  want.userdata = this;
  // SDL may change the rate and channel count but not the sample format, so spec_ holds what the
  // device really uses while the samples stay 16-bit. The device opens paused.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device_) {
    *error = std::string("cannot open the audio device: ") + SDL_GetError();
    return false;
  }
  AVChannelLayout out_layout;
  av_channel_layout_default(&out_layout, spec_.channels);
  SwrContext* swr = nullptr;
  int rc = swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_S16, spec_.freq, &codec_->ch_layout,
                               codec_->sample_fmt, codec_->sample_rate, 0, nullptr);
  swr_.reset(swr);
  if (rc < 0 || (rc = swr_init(swr_.get())) < 0) {
    *error = "cannot convert the audio: " + AvErrorText(rc);
    return false;
  }
  bytes_per_second_ = spec_.freq * spec_.channels * 2;
  return frame_ != nullptr;
}

void PlayerAudio::Start() {
  thread_ = std::thread([this] { Run(); });
  SDL_PauseAudioDevice(device_, 0);  // the callback plays silence while paused
}

void PlayerAudio::Stop() {
  // Both queues are aborted before the join because the thread may be waiting in Pop for a packet
  // or in Push for room. A second call finds nothing left to do.
  packets_.Abort();
  chunks_.Abort();
  if (thread_.joinable()) thread_.join();
  if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
  device_ = 0;
}

void PlayerAudio::Run() {
  PlayerDecodeSteps steps;
  steps.Frame = [this](AVFrame* frame, int serial, int64_t target) { return Decoded(frame, serial, target); };
  // The end marker follows the last samples through the same queue, so the callback meets it only
  // after consuming them.
  steps.End = [this](int serial) { return chunks_.Push({{}, 0, serial, true}); };
  RunPlayerDecodeLoop(packets_, shared_, codec_.get(), frame_.get(), steps, refused_);
}

bool PlayerAudio::Decoded(AVFrame* frame, int serial, int64_t target) {
  const int64_t pts = shared_.ToPosition(frame->best_effort_timestamp, fmt_->streams[stream_]->time_base);
  const int64_t length =
      frame->sample_rate > 0 ? int64_t(frame->nb_samples) * AV_TIME_BASE / frame->sample_rate : 0;
  // With a target of 1000000, 1024 samples at 48000 Hz last 21333: a frame at 970000 ends at
  // 991333 and is dropped, one at 980000 ends at 1001333 and is kept whole.
  if (pts != AV_NOPTS_VALUE && pts + length <= target) return true;  // wholly before a seek's target
  // This is an upper bound that counts samples the resampler still holds; the chunk is cut to the
  // real count after conversion.
  const int out_samples = swr_get_out_samples(swr_.get(), frame->nb_samples);
  if (out_samples <= 0) return true;
  PlayerAudioChunk chunk;
  chunk.Serial = serial;
  chunk.Position = pts == AV_NOPTS_VALUE ? 0 : pts;
  chunk.Data.resize(size_t(out_samples) * spec_.channels * 2);
  uint8_t* out = chunk.Data.data();
  const int n = swr_convert(swr_.get(), &out, out_samples, const_cast<const uint8_t**>(frame->extended_data),
                            frame->nb_samples);
  if (n <= 0) return true;
  chunk.Data.resize(size_t(n) * spec_.channels * 2);
  if (shared_.AudioHook && shared_.Events)
    shared_.Events->OnAudioHook(reinterpret_cast<int16_t*>(chunk.Data.data()), n, spec_.channels,
                                chunk.Position);
  return chunks_.Push(std::move(chunk));
}

void SDLCALL PlayerAudio::Callback(void* self, Uint8* stream, int len) {
  static_cast<PlayerAudio*>(self)->Fill(stream, len);
}

void PlayerAudio::Fill(Uint8* stream, int len) {
  // SDL_MixAudioFormat adds to what the buffer holds, so it must start as silence; early returns
  // and an empty queue then play silence too.
  std::memset(stream, spec_.silence, size_t(len));
  if (shared_.Paused || shared_.Abort) return;
  const auto now = PlayerClock::Clock::now();
  const int serial = shared_.Serial();
  const int volume = shared_.Mute ? 0 : shared_.Volume.load();
  bool played = false;
  int64_t end_position = 0;
  while (len > 0) {
    if (current_ && current_->Serial != serial) current_.reset();
    if (!current_) {
      current_ = chunks_.TryPop();
      read_pos_ = 0;
      if (!current_) break;
      if (current_->Serial != serial) {
        current_.reset();
        continue;
      }
      if (current_->Eof) {
        drained_serial_ = serial;
        current_.reset();
        break;
      }
    }
    // A chunk can span callbacks: of 4608 bytes, a 4096-byte request takes the first part and
    // read_pos_ keeps the other 512 for the next call.
    const size_t n = std::min(size_t(len), current_->Data.size() - read_pos_);
    // Muted samples are still consumed, so the clock keeps advancing.
    if (volume > 0)
      SDL_MixAudioFormat(stream, current_->Data.data() + read_pos_, AUDIO_S16SYS, Uint32(n), volume);
    stream += n;
    len -= int(n);
    read_pos_ += n;
    played = true;
    end_position = current_->Position + int64_t(read_pos_) * AV_TIME_BASE / bytes_per_second_;
    if (read_pos_ >= current_->Data.size()) current_.reset();
  }
  if (!played) return;
  // What was handed over now plays after the device's two buffers.
  const int64_t latency = int64_t(2) * spec_.size * AV_TIME_BASE / bytes_per_second_;
  // At 48000 Hz stereo with a 4096-byte buffer, the latency is 2 * 4096 * 1000000 / 192000 = 42666
  // microseconds.
  shared_.Clock.SetAt(end_position - latency, serial, now);
}

}  // namespace engine
