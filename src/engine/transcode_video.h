#pragma once
// The video path of one output stream: a decode thread (decode, input hook,
// filter graph: -vf, -s, fps, pixel format; output hook) and an encode
// thread, joined by a bounded frame queue. Packets come from the demuxer
// through Packets(); encoded packets go to the muxer.
#include "engine/transcode_hook.h"
#include "engine/transcode_stage.h"

namespace engine {

class TranscodeVideo {
 public:
  TranscodeVideo(const StageSetup& setup, int out_index);
  bool Open(std::string& error);  // the decoder; the encoder opens on the first frame
  TranscodeQueue<PacketPtr>& Packets() { return packets_; }
  void RunDecode();
  void RunEncode();

 private:
  bool HandleDecoded(AVFrame* frame);
  bool CreateGraph(const AVFrame* first, AVPixelFormat source_format);
  bool OpenEncoder();
  bool PullFiltered();
  bool Fail(const std::string& stage, const std::string& text) {
    s_.ctx->Fail(stage, text);
    return false;
  }

  StageSetup s_;
  int index_;
  TranscodeQueue<PacketPtr> packets_;
  TranscodeQueue<FramePtr> frames_;
  CodecContextPtr dec_, enc_;
  FilterGraphPtr graph_;
  AVFilterContext* src_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  AVRational rate_{25, 1};
  AVPixelFormat enc_format_ = AV_PIX_FMT_NONE;
  DecodeErrors errors_;
  TranscodeHook in_hook_, out_hook_;
  bool done_ = false;  // -t reached
  int64_t next_pts_ = 0;
  int64_t last_end_ = 0;  // end of the latest frame fed to the graph
};

}  // namespace engine
