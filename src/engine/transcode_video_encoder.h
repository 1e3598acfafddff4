#pragma once
// The encoding stage of a video output stream: frames in (an empty one ends
// the stream), packets to the muxer. The encoder opens on the first frame,
// whose size, pixel format and sample aspect it takes, so any stage may sit
// between the filters and this one as long as its frames carry those.
#include "engine/transcode_stage.h"
#include "engine/transcode_stage_base.h"

namespace engine {

class TranscodeVideoEncoder : public TranscodeStage<FramePtr> {
 public:
  TranscodeVideoEncoder(const StageSetup& setup, int out_index);
  bool Process(FramePtr frame) override;
  void Flush() override;
  void Close() override;

 private:
  bool OpenEncoder(const AVFrame& first);
  bool Encode(const AVFrame* frame);

  StageSetup s_;
  int index_;
  AVRational rate_;
  CodecContextPtr enc_;
};

}  // namespace engine
