#include "settings/processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Processors, QuotaTextGivesItsCoresRoundedUp) {
  struct Case {
    const char* text;
    int cores;
  } cases[] = {
      {"max 100000", 0}, {"200000 100000", 2}, {"150000 100000", 2}, {"50000 100000", 1},
      {"", 0},           {"garbage", 0},       {"-1 100000", 0},     {"100000 0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(settings::CoresOfQuota(c.text), c.cores) << c.text;
}

// Under a CPU mask of one core (taskset -c N) the count is 1, whatever the
// machine has. The child process counts for the first time under the mask.
TEST(Processors, TheCpuMaskBoundsTheCount) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof(one), &one) != 0) _exit(2);
    _exit(settings::ProcessorCount() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GE(settings::ProcessorCount(), 1);
  EXPECT_LE(settings::ProcessorCount(), CPU_COUNT(&all));
}

}  // namespace
