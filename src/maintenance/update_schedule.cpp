/*
 * Decides from a stored count whether the automatic update check is due, counting days on which
 * the program was started, not calendar days.
 */
#include "maintenance/update_schedule.h"

#include <ctime>

namespace maintenance {

int UpdateIntervalDays(int choice) {
  switch (choice) {
    case 0:
      return 1;
    case 2:
      return 30;
    // An unknown choice counts as weekly.
    default:
      return 7;
  }
}

bool CountProgramDay(const settings::SettingsStore& store, const std::string& today) {
  int interval = UpdateIntervalDays(store.Autoupdata());
  int count = store.DateCount();
  if (store.Date() != today) {
    ++count;
    store.SetDateCount(count);
    store.SetDate(today);
  }
  if (count < interval) return false;
  // Reset even with checks switched off, so a new interval begins either way.
  store.SetDateCount(0);
  return store.Updata();
}

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

}  // namespace maintenance
