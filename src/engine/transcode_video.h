#pragma once
// The decoding stage of a video output stream: decode, input hook, filter
// graph (-vf, -s, fps, pixel format). Filtered frames, in the encoder's
// format and time base (1 / OutputFrameRate), go to the next stage's queue
// (the output hook's, when the task asked for it); an empty frame ends the
// stream.
#include "engine/transcode_decode.h"
#include "engine/transcode_hook.h"

namespace engine {

// The frame rate a video output stream is encoded at.
AVRational OutputFrameRate(const StageSetup& setup);

class TranscodeVideo : public TranscodeDecodeStage {
 public:
  // `next` is the input of the stage that takes the filtered frames.
  TranscodeVideo(const StageSetup& setup, TranscodeQueue<FramePtr>& next);

 private:
  bool Decoded(AVFrame* frame) override;
  void Finish() override;
  bool CreateGraph(const AVFrame* first, AVPixelFormat source_format);
  bool PullFiltered();

  TranscodeQueue<FramePtr>& next_;
  FilterGraphPtr graph_;
  AVFilterContext* src_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  AVRational rate_;
  AVPixelFormat enc_format_ = AV_PIX_FMT_NONE;
  TranscodeHook in_hook_;
  bool done_ = false;  // -t reached
  int64_t next_pts_ = 0;
  int64_t last_end_ = 0;  // end of the latest frame fed to the graph
};

}  // namespace engine
