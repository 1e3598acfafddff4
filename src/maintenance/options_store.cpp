/*
 * Moves the general options between the settings store and one OptionValues record. Range checks
 * happen on reading only.
 */
#include "maintenance/options_store.h"

#include <thread>

namespace maintenance {
namespace {

// Valid indexes run from 0 to count - 1; a value outside gives def, not the nearest end.
int Within(int v, int count, int def) { return v >= 0 && v < count ? v : def; }

}  // namespace

OptionValues ReadOptions(const settings::SettingsStore& store, int processors) {
  // Keeps processors - 1, the last core index, from going below 0.
  if (processors < 1) processors = 1;
  OptionValues v;
  v.BatchCount = Within(store.BatchCount(), 11, 0);
  v.ThreadMode = Within(store.ThreadMode(), 6, 3);
  v.Sound = store.Sound();
  v.SoundFile = store.SoundFile();
  // The store's own default counts this machine's processors; the caller's
  // count decides here.
  int core = store.ini().HasKey("Setup", "CpuCore") ? store.CpuCore() : processors - 1;
  // With 8 processors the last index is 7: a stored 12 or -1 gives 7, and a stored 3 stays 3.
  v.CpuCore = core >= processors ? processors - 1 : Within(core, processors, processors - 1);
  v.DownloadThread = Within(store.DownloadThread(), 5, 4);
  v.Updata = store.Updata();
  v.Autoupdata = Within(store.Autoupdata(), 3, 1);
  v.LoadDVDTip = store.LoadDVDTip();
  v.KeepSourceDate = store.KeepSourceDate();
  return v;
}

// Stores the values as given; one out of range is corrected at the next ReadOptions().
void WriteOptions(const settings::SettingsStore& store, const OptionValues& v) {
  store.SetBatchCount(v.BatchCount);
  store.SetThreadMode(v.ThreadMode);
  store.SetSound(v.Sound);
  store.SetSoundFile(v.SoundFile);
  store.SetCpuCore(v.CpuCore);
  store.SetDownloadThread(v.DownloadThread);
  store.SetUpdata(v.Updata);
  store.SetAutoupdata(v.Autoupdata);
  store.SetLoadDVDTip(v.LoadDVDTip);
  store.SetKeepSourceDate(v.KeepSourceDate);
}

}  // namespace maintenance
