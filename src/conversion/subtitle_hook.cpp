/*
 * Connects the engine's task numbers to the items whose subtitles are drawn. Both entry points
 * resolve the item through ItemOf, so the band FirstRow reports and the drawing in
 * OnVideoInputHook follow the same choice of item.
 */
#include "conversion/subtitle_hook.h"

#include "conversion/subtitle_drawing.h"
#include "conversion/subtitle_preparation.h"

namespace conversion {

tasks::TDVDItem* SubtitleHook::ItemOf(int task) const {
  if (task < 0 || task >= int(table_.size())) return nullptr;
  const RunEntry& entry = table_[size_t(task)];
  if (entry.ListIndex < 0 || entry.ListIndex >= list_.count()) return nullptr;
  tasks::TDVDItem* item = &list_[entry.ListIndex];
  // A merge part draws the events of its own source; other entries use the list item itself.
  if (entry.MergePart && entry.PartIndex >= 0 && entry.PartIndex < int(item->MergeSources.size()))
    item = item->MergeSources[size_t(entry.PartIndex)].get();
  return item->SubtitleEvents.empty() || !BurnsSubtitle(*item) ? nullptr : item;
}

void SubtitleHook::OnVideoInputHook(int task, engine::THookFrame& frame, int64_t time_us) {
  if (tasks::TDVDItem* item = ItemOf(task))
    DrawSubtitles(frame.Bits, frame.Width, frame.Height, frame.Stride, *item, time_us);
}

int SubtitleHook::FirstRow(int task, int height, int64_t time_us) const {
  const tasks::TDVDItem* item = ItemOf(task);
  // Returning `height` means an empty band, since rows run from 0 to height - 1.
  return item && SubtitlesDue(*item, time_us) ? SubtitleBandTop(height) : height;
}

}  // namespace conversion
