#pragma once
// Merged task items: made from the merge groups the dialog confirmed, given
// back as their sources when the merges are undone. UI thread only.
#include <QImage>
#include <memory>
#include <vector>

#include "conversion/merge_model.h"
#include "profiles/profile_catalogue.h"
#include "tasks/task_list.h"

namespace conversion {

// The merged item of group `number` over `sources` (in group order, each
// given MergeGroup := number), with the output values of `profile`.
std::unique_ptr<tasks::TDVDItem> MakeMergedItem(int number,
                                                std::vector<std::unique_ptr<tasks::TDVDItem>> sources,
                                                const profiles::TFormat& profile, int profile_index,
                                                const QImage& icon);

// Every merged item of the list gives its sources back (appended at the end,
// ready to convert again) and leaves the list.
void UndoMerges(tasks::TaskList& list);

// Undoes the earlier merges, then makes one merged item per group from the
// list's items with the groups' paths (a path no longer in the list is left
// out; a group left with fewer than two sources stays as plain items).
// CurrentTask becomes the last merged item. Returns the number made.
int ApplyMergeGroups(tasks::TaskList& list, const std::vector<ConfirmedGroup>& groups,
                     const profiles::ProfileCatalogue& catalogue, const QImage& icon);

// After the merged item of `removed_group` left the list, the merged items
// of higher groups move down one number, as the dialog's groups do.
void RenumberMergedItems(tasks::TaskList& list, int removed_group);

}  // namespace conversion
