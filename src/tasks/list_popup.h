#pragma once
// Which items of the task row's popup menu show, by the state of the run and
// of the item right-clicked. Pure.
#include <string>
#include <vector>

namespace tasks {

struct ListPopupItems {
  bool Preview1 = false, N1 = false;
  bool Remove1 = false;
  bool Clear1 = false, N2 = false, Edit2 = false;
  bool N3 = false, OpenFildLocation1 = false;
  bool SourceFileInformation1 = false;
  bool N4 = false, CopyURL1 = false, GotoSourcePage1 = false;
  bool Clear1Enabled = false;  // follows Clear_button

  // The names of the shown items in menu order.
  std::vector<std::string> ShownNames() const;
};

// During a run nothing shows; otherwise a downloading item offers removal,
// its location and its source page, any other item everything but those two
// page entries.
ListPopupItems ListPopupVisibility(bool run, bool downloading, bool clear_enabled);

}  // namespace tasks
