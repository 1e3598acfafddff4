/*
 * Presents a wave input adapter as an input with a single PCM stream. Open settles the stream's
 * parameters first, because buffer size, packet durations and time base all derive from them. Each
 * Read then asks the adapter for one buffer and stamps it from a running sample count. The adapter
 * is borrowed, not owned.
 */
#include "engine/wave_input_source.h"

#include "engine/wave_input_adapter.h"

namespace engine {
namespace {

// Knows packed formats only; callers convert planar ones first. Formats without an entry give
// AV_CODEC_ID_NONE, which Open reports as an error.
AVCodecID PcmCodec(AVSampleFormat f) {
  switch (f) {
    case AV_SAMPLE_FMT_U8:
      return AV_CODEC_ID_PCM_U8;
    case AV_SAMPLE_FMT_S16:
      return AV_CODEC_ID_PCM_S16LE;
    case AV_SAMPLE_FMT_S32:
      return AV_CODEC_ID_PCM_S32LE;
    case AV_SAMPLE_FMT_FLT:
      return AV_CODEC_ID_PCM_F32LE;
    case AV_SAMPLE_FMT_DBL:
      return AV_CODEC_ID_PCM_F64LE;
    default:
      return AV_CODEC_ID_NONE;
  }
}

struct ParametersDeleter {
  // The FFmpeg function wants the address of a pointer and nulls it; here that is the local copy.
  void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

class WaveInputSource : public TranscodeInput {
 public:
  bool Open(TWaveInputAdapter* adapter, const std::string& id, const TParsedOptions& o, std::string& error) {
    adapter_ = adapter;
    name_ = id;
    options_ = o;
    AVSampleFormat fmt = o.sample_fmt == AV_SAMPLE_FMT_NONE ? AV_SAMPLE_FMT_S16 : o.sample_fmt;
    // A planar choice such as s16p is read as its packed form s16, since the callback delivers
    // interleaved samples.
    AVCodecID codec = PcmCodec(av_get_packed_sample_fmt(fmt));
    if (codec == AV_CODEC_ID_NONE) {
      error = "bad value \"" + std::string(av_get_sample_fmt_name(fmt)) +
              "\" for option \"-sample_fmt\" of waveinput";
      return false;
    }
    par_.reset(avcodec_parameters_alloc());
    if (!par_) return error = "out of memory", false;
    par_->codec_type = AVMEDIA_TYPE_AUDIO;
    par_->codec_id = codec;
    par_->format = av_get_packed_sample_fmt(fmt);
    par_->sample_rate = o.sample_rate > 0 ? o.sample_rate : 44100;
    av_channel_layout_default(&par_->ch_layout, o.channels > 0 ? o.channels : 2);
    par_->bits_per_coded_sample = av_get_bytes_per_sample(AVSampleFormat(par_->format)) * 8;
    // Bytes per sample frame, one sample of each channel: s16 stereo gives 16 / 8 * 2 = 4.
    par_->block_align = par_->bits_per_coded_sample / 8 * par_->ch_layout.nb_channels;
    // Position() starts at 0 for each task, so a callback that ends its data by position works
    // again when the adapter is reused.
    adapter_->Reset();
    return true;
  }

  int StreamCount() const override { return 1; }
  InputStreamInfo Stream(int) const override {
    InputStreamInfo info;
    info.type = AVMEDIA_TYPE_AUDIO;
    info.par = par_.get();
    info.time_base = AVRational{1, par_->sample_rate};
    return info;
  }
  int Read(AVPacket* packet) override {
    // Tested between buffers only; a callback that is already running is not interrupted.
    if (stop_ && stop_->load()) return AVERROR_EXIT;
    // 4096 sample frames, or 16384 bytes for s16 stereo.
    const int size = kFramesPerBuffer * par_->block_align;
    int rc = av_new_packet(packet, size);
    if (rc < 0) return rc;
    int n = adapter_->Read(packet->data, size);
    if (n < 0) {
      av_packet_unref(packet);
      return AVERROR_EOF;
    }
    // Drops an incomplete sample frame at the end: with 4-byte frames, 1001 bytes become 1000, a
    // duration of 250.
    n -= n % par_->block_align;
    av_shrink_packet(packet, n);
    packet->stream_index = 0;
    // Counted in samples, matching the time base of 1 / sample_rate: full buffers start at 0,
    // 4096, 8192.
    packet->pts = packet->dts = samples_;
    packet->duration = n / par_->block_align;
    samples_ += packet->duration;
    return 0;
  }
  // The callback can only deliver its data forwards.
  int Seek(int64_t) override { return AVERROR(ENOSYS); }
  int64_t DurationUs() const override { return -1; }
  int64_t StartUs() const override { return 0; }
  void SetStopFlag(const std::atomic<bool>* stop) override { stop_ = stop; }

 private:
  static constexpr int kFramesPerBuffer = 4096;
  TWaveInputAdapter* adapter_ = nullptr;
  std::unique_ptr<AVCodecParameters, ParametersDeleter> par_;
  int64_t samples_ = 0;
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace

std::unique_ptr<TranscodeInput> OpenWaveInputSource(const std::string& id, const TParsedOptions& options,
                                                    std::string& error) {
  TWaveInputAdapter* adapter = TWaveInputAdapter::Find(id);
  if (!adapter) {
    error = "no wave input adapter \"" + id + "\"";
    return nullptr;
  }
  auto source = std::make_unique<WaveInputSource>();
  if (!source->Open(adapter, id, options, error)) return nullptr;
  return source;
}

}  // namespace engine
