#pragma once
// The stage of one audio output stream, on one thread: decode, filter
// (volume, then aformat/aresample to the encoder's sample format, rate and
// layout; frames cut to the encoder's fixed frame size), encode.
#include "engine/transcode_decode.h"

namespace engine {

// What an audio encoder takes: `wanted` when it can (AV_SAMPLE_FMT_NONE:
// no wish), else the source's format, else its first; the rate it offers
// nearest to `wanted`. Pure.
AVSampleFormat ChooseFormat(const AVCodec* c, AVSampleFormat wanted, AVSampleFormat source);
int ChooseRate(const AVCodec* c, int wanted);

class TranscodeAudio : public TranscodeDecodeStage {
 public:
  TranscodeAudio(const StageSetup& setup, int out_index);
  ~TranscodeAudio() override { av_channel_layout_uninit(&enc_layout_); }

 private:
  bool Decoded(AVFrame* frame) override;
  void Finish() override;
  bool CreateGraph(const AVFrame* first);
  bool OpenEncoder();
  bool PullFiltered();
  bool Encode(AVFrame* frame);

  int index_;
  CodecContextPtr enc_;
  FilterGraphPtr graph_;
  AVFilterContext* src_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  AVSampleFormat enc_format_ = AV_SAMPLE_FMT_NONE;
  int enc_rate_ = 0;
  AVChannelLayout enc_layout_{};
  bool done_ = false;
  int64_t next_pts_ = AV_NOPTS_VALUE;
};

}  // namespace engine
