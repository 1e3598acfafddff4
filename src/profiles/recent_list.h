#pragma once
#include <vector>

#include "settings/settings_store.h"

namespace profiles {

// Records `profile` (already the new current profile) as the newest entry of
// the recent list: every entry moves one place down, the oldest falls off,
// and an older occurrence of `profile` becomes an empty place (-1).
void PushRecent(const settings::SettingsStore& store, int profile);

// The recent list newest first, without its empty places.
std::vector<int> RecentProfiles(const settings::SettingsStore& store);

}  // namespace profiles
