/*
 * Checks which entries the list's context menu shows, given whether a run is on and whether the
 * item is downloading. The third argument only enables or disables Clear1 and never hides it.
 */
#include "tasks/list_popup.h"

#include <gtest/gtest.h>

using namespace tasks;
using Names = std::vector<std::string>;

TEST(ListPopup, VisibilityTable) {
  struct Case {
    bool run, downloading;
    Names shown;
  };
  const Case cases[] = {
      {false,
       false,
       {"Preview1", "N1", "Remove1", "Clear1", "N2", "Edit2", "N3", "OpenFildLocation1",
        "SourceFileInformation1"}},
      {false, true, {"Remove1", "N3", "OpenFildLocation1", "N4", "CopyURL1", "GotoSourcePage1"}},
      {true, false, {}},
      {true, true, {}},
  };
  // The names are compared as a vector, so their order counts as well. A run empties the menu
  // whatever the item's state.
  for (const Case& c : cases)
    EXPECT_EQ(ListPopupVisibility(c.run, c.downloading, true).ShownNames(), c.shown)
        << c.run << c.downloading;
}

TEST(ListPopup, ClearFollowsTheClearButton) {
  EXPECT_TRUE(ListPopupVisibility(false, false, true).Clear1Enabled);
  EXPECT_FALSE(ListPopupVisibility(false, false, false).Clear1Enabled);
  EXPECT_TRUE(ListPopupVisibility(false, false, false).Clear1);
}
