/*
 * Keeps an edited and a confirmed merge model, so edits that were never confirmed are dropped at
 * the next Open.
 */
#include "conversion/merge_session.h"

#include "conversion/merged_items.h"

namespace conversion {

void MergeSession::Open(const tasks::TaskList& list) {
  current_ = confirmed_;
  for (const auto& item : list.items()) {
    if (!item->Checked || item->Downloading || item->Merged) continue;
    // Tiles carried over from the confirmed model keep their group and position; only unknown
    // paths get a free tile.
    if (!current_.HasTile(item->SourcePath)) current_.AddTile(item->SourcePath, item->Duration);
  }
  current_.ResetScroll();
  current_.Changed = false;
}

MergeSession::Result MergeSession::Confirm(tasks::TaskList& list, const profiles::ProfileCatalogue& catalogue,
                                           const QImage& icon) {
  Result r;
  const std::vector<ConfirmedGroup> groups = current_.GroupsToMerge();
  r.SmallGroup = current_.HasSmallGroup();
  r.MergePending = !groups.empty();
  // Cleared before the copy, so the confirmed model is stored as unchanged too.
  current_.Changed = false;
  confirmed_ = current_;
  r.Made = ApplyMergeGroups(list, groups, catalogue, icon);
  return r;
}

// Both models must change, or the next Open would bring the group back.
void MergeSession::ForgetGroup(int g) {
  current_.ForgetGroup(g);
  confirmed_.ForgetGroup(g);
}

void MergeSession::ForgetPath(const std::string& path) {
  current_.ForgetPath(path);
  confirmed_.ForgetPath(path);
}

void MergeSession::Clear() {
  current_.Clear();
  confirmed_.Clear();
}

}  // namespace conversion
