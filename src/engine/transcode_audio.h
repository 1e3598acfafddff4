#pragma once
// The audio path of one output stream, on one thread: decode, filter
// (volume, then aformat/aresample to the encoder's sample format, rate and
// layout; frames cut to the encoder's fixed frame size), encode.
#include "engine/transcode_stage.h"

namespace engine {

class TranscodeAudio {
 public:
  TranscodeAudio(const StageSetup& setup, int out_index);
  ~TranscodeAudio() { av_channel_layout_uninit(&enc_layout_); }
  TranscodeAudio(const TranscodeAudio&) = delete;
  TranscodeAudio& operator=(const TranscodeAudio&) = delete;
  bool Open(std::string& error);
  TranscodeQueue<PacketPtr>& Packets() { return packets_; }
  void Run();

 private:
  bool HandleDecoded(AVFrame* frame);
  bool CreateGraph(const AVFrame* first);
  bool OpenEncoder();
  bool PullFiltered();
  bool Encode(AVFrame* frame);
  bool Fail(const std::string& stage, const std::string& text) {
    s_.ctx->Fail(stage, text);
    return false;
  }

  StageSetup s_;
  int index_;
  TranscodeQueue<PacketPtr> packets_;
  DecodeErrors errors_;
  CodecContextPtr dec_, enc_;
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
