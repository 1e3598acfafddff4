#pragma once
#include <string>

#include "settings/settings_store.h"

namespace maintenance {

// Days between automatic update checks for the options dialog's choice
// (0 "Every Day", 1 "Every Week", 2 "Every Month").
int UpdateIntervalDays(int choice);

// Counts a program day at the main window's first show: a start on a day
// other than the stored one adds 1 to the count and stores today
// ("YYYY-MM-DD"). When the count reaches the interval it goes back to 0 and
// the result is whether the automatic check should run now.
bool CountProgramDay(const settings::SettingsStore& store, const std::string& today);

// Today's date as "YYYY-MM-DD" in local time.
std::string TodayText();

}  // namespace maintenance
