/*
 * Pushes profile indexes into a SettingsStore over a fresh temp folder and reads them back slot by
 * slot or as one list.
 */
#include "profiles/recent_list.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace {

TEST(RecentList, ShiftsDropsTheOldestAndEmptiesOlderCopies) {
  struct Case {
    std::vector<int> choices;
    std::vector<int> wantKeys;  // Recent_1.. as stored, up to the last one checked
  } cases[] = {
      {{5, 9, 5}, {5, 9, -1, -1}},
      {{1, 2, 3}, {3, 2, 1, -1}},
      {{4, 4}, {4, -1, -1}},
  };
  // In the first case the second 5 moves to slot 1, 9 slips to slot 2, and the older 5 leaves -1.
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    settings::SettingsStore store(dir.path().string());
    for (int d : c.choices) profiles::PushRecent(store, d);
    for (size_t k = 0; k < c.wantKeys.size(); ++k)
      EXPECT_EQ(store.Recent(static_cast<int>(k) + 1), c.wantKeys[k]);
  }
}

TEST(RecentList, SeventeenChoicesLeaveTheFirstOut) {
  testsupport::TempDir dir;
  settings::SettingsStore store(dir.path().string());
  // Seventeen pushes, 100 to 116, meet sixteen places, so 100 falls out.
  for (int d = 100; d < 117; ++d) profiles::PushRecent(store, d);
  std::vector<int> want;
  for (int d = 116; d > 100; --d) want.push_back(d);
  EXPECT_EQ(profiles::RecentProfiles(store), want);
}

}  // namespace
