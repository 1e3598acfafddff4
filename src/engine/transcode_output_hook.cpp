#include "engine/transcode_output_hook.h"

namespace engine {

// A few frames in hand keep the filters going while the hook works on one,
// without holding many pictures per task.
constexpr size_t kHookQueue = 4;

TranscodeOutputHook::TranscodeOutputHook(TranscodeContext& ctx, AVRational rate,
                                         TranscodeQueue<FramePtr>& next)
    : TranscodeStage<FramePtr>(ctx, kHookQueue),
      rate_(rate),
      next_(next),
      hook_(ctx, TranscodeHook::Point::Output) {}

bool TranscodeOutputHook::Process(FramePtr frame) {
  if (!frame) return false;
  const int64_t out_us = av_rescale_q(frame->pts, av_inv_q(rate_), AV_TIME_BASE_Q);
  FramePtr hooked = hook_.Apply(frame.get(), out_us, AVPixelFormat(frame->format));
  return hooked && next_.Push(std::move(hooked));
}

void TranscodeOutputHook::Flush() { next_.Push(nullptr); }

}  // namespace engine
