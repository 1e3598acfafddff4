/*
 * Keeps recent profile indexes in numbered store places, newest in place 1.
 */
#include "profiles/recent_list.h"

namespace profiles {

void PushRecent(const settings::SettingsStore& store, int profile) {
  // Runs from the oldest end so nothing is overwritten unread: pushing 5 onto 3, 5, 7 gives 5, 3,
  // -1, 7.
  for (int k = settings::SettingsStore::kRecentCount - 1; k >= 1; --k) {
    int v = store.Recent(k);
    store.SetRecent(k + 1, v == profile ? -1 : v);
  }
  store.SetRecent(1, profile);
}

std::vector<int> RecentProfiles(const settings::SettingsStore& store) {
  std::vector<int> out;
  for (int k = 1; k <= settings::SettingsStore::kRecentCount; ++k) {
    int v = store.Recent(k);
    if (v != -1) out.push_back(v);
  }
  return out;
}

}  // namespace profiles
