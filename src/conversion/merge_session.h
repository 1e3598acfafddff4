#pragma once
// The merge dialog's state across openings: the model being edited and the
// last confirmed one, which the next opening starts from. UI thread only.
#include <QImage>

#include "conversion/merge_model.h"
#include "profiles/profile_catalogue.h"
#include "tasks/task_list.h"

namespace conversion {

class MergeSession {
 public:
  MergeModel& Model() { return current_; }
  const MergeModel& Confirmed() const { return confirmed_; }

  // Opening: the last confirmed model, plus a free tile for every eligible
  // item (checked, not downloading, not merged) that has none yet.
  void Open(const tasks::TaskList& list);

  struct Result {
    bool SmallGroup = false;    // some group had fewer than two sources
    bool MergePending = false;  // some group had two or more
    int Made = 0;               // merged items made
  };
  // OK: keeps the model as the confirmed one and rebuilds the merged items.
  Result Confirm(tasks::TaskList& list, const profiles::ProfileCatalogue& catalogue, const QImage& icon);

  // The task list lost a merged item (its group dissolves) or a source.
  void ForgetGroup(int g);
  void ForgetPath(const std::string& path);
  void Clear();

 private:
  MergeModel current_;
  MergeModel confirmed_;
};

}  // namespace conversion
