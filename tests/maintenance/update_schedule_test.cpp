/*
 * Runs CountProgramDay over made-up calendar days against a settings store in a temporary
 * directory, checking on which day it reports a due check and which date and count stay stored.
 */
#include "maintenance/update_schedule.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace {

std::string Day(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "2026-03-%02d", n);
  return buf;
}

TEST(UpdateSchedule, CountsOneDayPerCalendarDay) {
  struct Case {
    int choice;
    int days;
    std::vector<int> wantChecksOn;
  } cases[] = {
      {1, 10, {7}},       // "Every Week"
      {0, 3, {1, 2, 3}},  // "Every Day"
      {2, 10, {}},        // "Every Month"
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    settings::SettingsStore store(dir.path().string());
    store.SetAutoupdata(c.choice);
    std::vector<int> checks;
    for (int d = 1; d <= c.days; ++d) {
      // The first start of a day may return true; the repeat with the same date must not, even on
      // the day the check fell due.
      if (maintenance::CountProgramDay(store, Day(d))) checks.push_back(d);
      EXPECT_FALSE(maintenance::CountProgramDay(store, Day(d))) << "a second start on day " << d;
    }
    EXPECT_EQ(checks, c.wantChecksOn) << "choice " << c.choice;
  }
}

TEST(UpdateSchedule, SameDayDoesNotCountAndDisabledChecksStillReset) {
  testsupport::TempDir dir;
  settings::SettingsStore store(dir.path().string());
  store.SetDate(Day(5));
  store.SetDateCount(3);
  EXPECT_FALSE(maintenance::CountProgramDay(store, Day(5)));
  EXPECT_EQ(store.DateCount(), 3);
  store.SetUpdata(false);
  // A count of 6 becomes 7 on the next new day, which reaches the limit, so the count returns to 0
  // although no check is reported.
  store.SetDateCount(6);
  EXPECT_FALSE(maintenance::CountProgramDay(store, Day(6)));  // reached, but checks are off
  EXPECT_EQ(store.DateCount(), 0);
  EXPECT_EQ(store.Date(), Day(6));
}

}  // namespace
