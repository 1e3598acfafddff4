#pragma once
// The general settings the options dialog shows, read from and written to
// Se001.ini as one record. Main thread only.
#include <string>

#include "settings/settings_store.h"

namespace maintenance {

struct OptionValues {
  int BatchCount = 0;  // "Auto", "1" .. "10"
  int ThreadMode = 3;  // "Idle" .. "Highest"
  bool Sound = true;
  std::string SoundFile;   // default: ProgramFolder + "Complete.wav"
  int CpuCore = 0;         // "1" .. processors; default all of them
  int DownloadThread = 4;  // "1" .. "5"
  bool Updata = true;
  int Autoupdata = 1;  // "Every Day", "Every Week", "Every Month"
  bool LoadDVDTip = true;
  bool KeepSourceDate = false;  // outputs take their source's modification time
};

// The stored values, each index kept inside its list: an index beyond the
// list gives the default, and a core index beyond this machine's
// processors gives all of them.
OptionValues ReadOptions(const settings::SettingsStore& store, int processors);
// Writes every value.
void WriteOptions(const settings::SettingsStore& store, const OptionValues& v);

}  // namespace maintenance
