/*
 * Keeps one event list and cursor per encoder task and, for each frame, hands that task's pair to
 * the shared drawing code, doing nothing for tasks without events.
 */
#include "conversion/subtitle_hook.h"

namespace conversion {

void SubtitleHook::SetTask(int task, SubtitleEvents events) {
  if (task < 0) return;
  if (size_t(task) >= tasks_.size()) tasks_.resize(size_t(task) + 1);
  // Replacing the whole entry also resets the cursor, so a reused task number scans its new events
  // from the start.
  tasks_[size_t(task)] = Task{events && !events->empty() ? std::move(events) : nullptr, {}};
}

SubtitleHook::Task* SubtitleHook::Of(int task) {
  if (task < 0 || size_t(task) >= tasks_.size() || !tasks_[size_t(task)].events) return nullptr;
  return &tasks_[size_t(task)];
}

const SubtitleHook::Task* SubtitleHook::Of(int task) const {
  return const_cast<SubtitleHook*>(this)->Of(task);
}

void SubtitleHook::OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) {
  if (Task* t = Of(task))
    DrawSubtitles(frame.Bits, frame.Width, frame.Height, frame.Stride, *t->events, t->cursor, time_us);
}

int SubtitleHook::FirstRow(int task, int height, int64_t time_us) const {
  const Task* t = Of(task);
  // Returning the full height means no row is touched.
  return t && SubtitlesDue(*t->events, t->cursor, time_us) ? SubtitleBandTop(height) : height;
}

}  // namespace conversion
