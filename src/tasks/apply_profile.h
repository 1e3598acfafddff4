#pragma once
// Choosing an output profile: every task item, and every source of a merged
// item, takes the profile's output values. UI thread only.
#include <string>
#include <vector>

#include "profiles/profile_catalogue.h"
#include "settings/settings_store.h"
#include "tasks/task_list.h"

namespace tasks {

// The profile values an item carries (not its output size, which depends
// on the kind of item): profile index, names, extension, rates, encoders.
void CopyProfileValues(TDVDItem& item, const profiles::TFormat& profile, int index);

// Copies `profile` (catalogue index `index`) into one plain item or merge
// source: the output values, "Ready", the output size and its estimate
// (over the trimmed section when the item is trimmed).
void ApplyProfileToItem(TDVDItem& item, const profiles::TFormat& profile, int index);

// Applies profile `index` to every item of `list`. A merged item's sources
// take it first; the merged item's own size comes from its sources when the
// profile keeps the source size, and its size estimate is their sum.
// An index outside the catalogue changes nothing.
void ApplyProfile(TaskList& list, const profiles::ProfileCatalogue& catalogue, int index);

// The menu's choice of profile `index` from the page captioned `page`:
// applies it, writes LastClick, and when it is not the current profile
// already makes it current, writes it as Default and pushes it onto the
// recent list. Returns true when the current profile changed (the recent
// page then needs rebuilding). An invalid index changes nothing.
bool ChooseProfile(TaskList& list, profiles::ProfileCatalogue& catalogue,
                   const settings::SettingsStore& store, int index, const std::string& page);

// A size text ("12 MB", "1.2 GB", "800 KB") read back as megabytes; 0 when
// it holds no number.
double SizeTextMegabytes(const std::string& text);
// Megabytes as "0 MB", or "0.0 GB" from 1024 MB on.
std::string MegabytesText(double megabytes);

// Output size of a merge that keeps the source size: the widest width
// scaled to the mean of the tallest and shortest heights, both even.
// Sources without a height leave -1 x -1.
struct FrameSize {
  int Width = -1;
  int Height = -1;
};
FrameSize MergedOutputSize(const std::vector<std::unique_ptr<TDVDItem>>& sources);

}  // namespace tasks
