#pragma once
// The output hook as a stage of its own between the video filters and the
// video encoder: each filtered frame makes its trip to BGR, through the
// hook and back on this stage's thread, so decoding and filtering go on
// meanwhile. Frames come and go in the encoder's format and time base
// (1 / rate); an empty frame ends the stream.
#include "engine/transcode_hook.h"
#include "engine/transcode_stage_base.h"

namespace engine {

class TranscodeOutputHook : public TranscodeStage<FramePtr> {
 public:
  // `next` is the input of the stage that takes the hooked frames.
  TranscodeOutputHook(TranscodeContext& ctx, AVRational rate, TranscodeQueue<FramePtr>& next);
  bool Process(FramePtr frame) override;
  void Flush() override;

 private:
  AVRational rate_;
  TranscodeQueue<FramePtr>& next_;
  TranscodeHook hook_;
};

}  // namespace engine
