/*
 * Feeds small hand-made batches to BatchRemainingSeconds and compares the seconds it returns, or
 * their absence, with answers worked out beforehand.
 */
#include "conversion/batch_remaining.h"

#include <gtest/gtest.h>

using conversion::BatchRemainingSeconds;
using conversion::TaskPace;

TEST(BatchRemaining, FollowsTheSpeedOfTheBatch) {
  struct Case {
    const char* what;
    // In the 2x row, 20 of 60 were done in 10 seconds, so the 40 left need 40 / 2 = 20 seconds.
    std::vector<TaskPace> tasks;
    int at_once;
    double want;  // < 0: unknown
  } cases[] = {
      {"nothing has run yet", {{0, 60, 0, 0, false}, {0, 60, 0, 0, false}}, 1, -1},
      {"a running task at 2x", {{0, 60, 20, 10, false}}, 1, 20},
      {"a waiting task takes its profile's speed", {{0, 60, 60, 30, true}, {0, 100, 0, 0, false}}, 1, 50},
      {"another profile's own speed wins over the batch's",
       {{0, 60, 60, 30, true}, {1, 40, 10, 10, false}, {1, 80, 0, 0, false}},
       1,
       30 + 80},
      {"a profile that has not run takes the whole batch's speed",
       {{0, 60, 60, 20, true}, {1, 30, 30, 30, true}, {2, 100, 0, 0, false}},
       1,
       100 / (90.0 / 50.0)},
      {"shared by the tasks at once", {{0, 60, 20, 10, false}, {0, 60, 20, 10, false}}, 2, 20},
      {"finished and failed rows add nothing", {{0, 60, 30, 10, true}, {0, 60, 60, 20, true}}, 2, 0},
      {"a task past its length adds nothing", {{0, 10, 12, 4, false}}, 1, 0},
  };
  for (const Case& c : cases) {
    const auto got = BatchRemainingSeconds(c.tasks, c.at_once);
    // A want of 0 is a known answer: a finished batch must return the value 0, not an empty
    // result.
    if (c.want < 0) {
      EXPECT_FALSE(got.has_value()) << c.what;
      continue;
    }
    // Ends the test on an empty result, which must not be dereferenced below.
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_NEAR(*got, c.want, 1e-9) << c.what;
  }
}
