/*
 * Moves task items between the list and the merged items that own them. ApplyMergeGroups starts by
 * undoing the existing merges, which puts all sources back into the list, and then builds each
 * group's item from them through MakeMergedItem. Ownership passes by unique_ptr, so a source is
 * either in the list or inside one merged item.
 */
#include "conversion/merged_items.h"

#include "tasks/apply_profile.h"
#include "tasks/text_helpers.h"

namespace conversion {
namespace {

// The group name also serves as SourcePath, and the sources carry the same number, so a
// renumbering has to go through here to keep them in step.
void NameMergedItem(tasks::TDVDItem& item, int number) {
  item.MergeGroup = number;
  item.OutputName = item.OutputNameW = item.SourcePath = MergeModel::GroupName(number);
  for (auto& s : item.MergeSources) s->MergeGroup = number;
}

}  // namespace

std::unique_ptr<tasks::TDVDItem> MakeMergedItem(int number,
                                                std::vector<std::unique_ptr<tasks::TDVDItem>> sources,
                                                const profiles::TFormat& profile, int profile_index,
                                                const QImage& icon) {
  auto item = std::make_unique<tasks::TDVDItem>();
  tasks::TDVDItem& m = *item;
  // The sums are taken before `sources` is moved into the item, after which the vector can no
  // longer be relied on.
  int64_t total = 0;
  double source_mb = 0, output_mb = 0;
  for (const auto& s : sources) {
    total += s->Duration;
    source_mb += tasks::SizeTextMegabytes(s->SourceSizeText);
    output_mb += tasks::SizeTextMegabytes(s->OutputSizeText);
  }
  m.MergeSources = std::move(sources);
  m.Merged = true;
  NameMergedItem(m, number);
  // The profile's other values only show in the row; each part is built
  // from its own source's values.
  tasks::CopyProfileValues(m, profile, profile_index);
  m.StatusText = "Ready";
  // At least 1 microsecond, so the length and ProgressTotal below are never zero.
  m.Duration = m.TrimEnd = total > 0 ? total : 1;
  m.TrimStart = 0;
  m.Checked = true;
  m.ProgressTotal = m.Duration;
  m.DurationText = tasks::ClockText(m.Duration);
  m.OutWidth = profile.Width;
  m.OutHeight = profile.Height;
  // The profile keeps the source size, so the row shows the size worked out from all sources.
  if (profile.Width == -1 && profile.Height == -1) {
    tasks::FrameSize size = tasks::MergedOutputSize(m.MergeSources);
    m.OutWidth = size.Width;
    m.OutHeight = size.Height;
  }
  m.SourceWidth = m.SourceHeight = m.FrameWidth = m.FrameHeight = -1;
  m.SourceExt = "Various";
  m.AudioTracks = {"Default"};
  m.Subtitles = {"Default"};
  m.Highlighted = true;
  m.Thumbnail = icon;
  m.SourceSizeText = tasks::MegabytesText(source_mb);
  m.OutputSizeText = tasks::MegabytesText(output_mb == 0 ? source_mb : output_mb);
  return item;
}

void UndoMerges(tasks::TaskList& list) {
  // The index stays put after Take, since the next item slides into its place. The appended
  // sources are unmarked, so the loop steps over them and ends.
  for (int i = 0; i < list.count();) {
    if (!list[i].Merged) {
      ++i;
      continue;
    }
    std::unique_ptr<tasks::TDVDItem> merged = list.Take(i);
    for (auto& s : merged->MergeSources) {
      s->Progress = 0;
      s->Done = false;
      s->Merged = false;
      s->RemainingText.clear();
      list.Append(std::move(s));
    }
  }
  // An emptied list gives -1.
  if (list.CurrentTask >= list.count()) list.CurrentTask = list.count() - 1;
}

int ApplyMergeGroups(tasks::TaskList& list, const std::vector<ConfirmedGroup>& groups,
                     const profiles::ProfileCatalogue& catalogue, const QImage& icon) {
  UndoMerges(list);
  // The merges are already undone here, so without a valid profile the list is left with plain
  // items.
  if (!catalogue.Valid(catalogue.CurrentProfile)) return 0;
  int made = 0;
  for (const ConfirmedGroup& g : groups) {
    std::vector<int> found;
    for (const std::string& path : g.Paths)
      for (int i = 0; i < list.count(); ++i)
        if (list[i].SourcePath == path && !list[i].Merged) {
          found.push_back(i);
          break;
        }
    if (found.size() < 2) continue;
    // Each Take shifts later indices, so the indices are first turned into item pointers. This
    // also preserves group order when the list is ordered differently.
    std::vector<tasks::TDVDItem*> order;
    for (int i : found) order.push_back(&list[i]);
    std::vector<std::unique_ptr<tasks::TDVDItem>> sources;
    for (tasks::TDVDItem* wanted : order)
      for (int i = 0; i < list.count(); ++i)
        if (&list[i] == wanted) {
          sources.push_back(list.Take(i));
          break;
        }
    list.Append(
        MakeMergedItem(g.Number, std::move(sources), catalogue.Current(), catalogue.CurrentProfile, icon));
    list.CurrentTask = list.count() - 1;
    ++made;
  }
  return made;
}

// With group 1 removed, item 3 becomes 2 and group 0 keeps its number. Call it after the removed
// item has left the list.
void RenumberMergedItems(tasks::TaskList& list, int removed_group) {
  for (auto& item : list.items())
    if (item->Merged && item->MergeGroup > removed_group) NameMergedItem(*item, item->MergeGroup - 1);
}

}  // namespace conversion
