#include "conversion/subtitle_hook.h"

#include "conversion/subtitle_drawing.h"
#include "conversion/subtitle_preparation.h"

namespace conversion {

void SubtitleHook::OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) {
  if (task < 0 || task >= int(table_.size())) return;
  const RunEntry& entry = table_[size_t(task)];
  if (entry.ListIndex < 0 || entry.ListIndex >= list_.count()) return;
  tasks::TDVDItem* item = &list_[entry.ListIndex];
  if (entry.MergePart && entry.PartIndex >= 0 && entry.PartIndex < int(item->MergeSources.size()))
    item = item->MergeSources[size_t(entry.PartIndex)].get();
  if (item->SubtitleEvents.empty() || !BurnsSubtitle(*item)) return;
  DrawSubtitles(frame.Bits, frame.Width, frame.Height, frame.Stride, *item, time_us);
}

}  // namespace conversion
