/*
 * Turns a frame rate into microseconds per picture and compares a playing clock with the shown
 * picture's time.
 */
#include "editing/frame_timing.h"

#include "tasks/text_helpers.h"

namespace editing {

int64_t FrameDuration(double fps) {
  // The negated comparison also sends a NaN rate to the fallback.
  if (!(fps > 0.5) || fps > 1000) return 40000;
  return tasks::RoundHalfEven(1000000.0 / fps);
}

int64_t FrameDuration(int rate_num, int rate_den) {
  return rate_num > 0 && rate_den > 0 ? FrameDuration(double(rate_num) / rate_den) : FrameDuration(0.0);
}

int PicturesDue(int64_t shown, int64_t frame, int64_t clock) {
  if (clock < shown + frame) return 0;
  return clock < shown + 2 * frame ? 1 : 2;
}

}  // namespace editing
