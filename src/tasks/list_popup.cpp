/*
 * Decides what the popup menu of a task row offers: ListPopupVisibility sets one flag per menu
 * item from the run and the kind of task, and ShownNames turns those flags into a list of names.
 */
#include "tasks/list_popup.h"

namespace tasks {

std::vector<std::string> ListPopupItems::ShownNames() const {
  // The table order is the order of the returned names, so a new item belongs at its menu
  // position.
  const std::pair<const char*, bool> all[] = {{"Preview1", Preview1},
                                              {"N1", N1},
                                              {"Remove1", Remove1},
                                              {"Clear1", Clear1},
                                              {"N2", N2},
                                              {"Edit2", Edit2},
                                              {"N3", N3},
                                              {"OpenFildLocation1", OpenFildLocation1},
                                              {"SourceFileInformation1", SourceFileInformation1},
                                              {"N4", N4},
                                              {"CopyURL1", CopyURL1},
                                              {"GotoSourcePage1", GotoSourcePage1}};
  std::vector<std::string> out;
  for (const auto& [name, shown] : all)
    if (shown) out.push_back(name);
  return out;
}

ListPopupItems ListPopupVisibility(bool run, bool downloading, bool clear_enabled) {
  ListPopupItems m;
  m.Clear1Enabled = clear_enabled;
  // The show flags are all still false here, while Clear1Enabled has already been set.
  if (run) return m;
  bool file = !downloading;
  m.Preview1 = m.N1 = file;
  m.Remove1 = true;
  m.Clear1 = m.N2 = m.Edit2 = file;
  m.N3 = m.OpenFildLocation1 = true;
  m.SourceFileInformation1 = file;
  // These three are the only flags that need a download; with Remove1, N3 and OpenFildLocation1
  // they make up its menu.
  m.N4 = m.CopyURL1 = m.GotoSourcePage1 = downloading;
  return m;
}

}  // namespace tasks
