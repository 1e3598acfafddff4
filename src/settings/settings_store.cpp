/*
 * Maps each program setting to a section and key of the INI file, with its type and its default.
 * The constructors settle the folders, which fix the path of the file; after that a getter passes
 * its key and default to the INI reader, and a setter passes the same key to the writer. No
 * setting is held in the object, which is why the setters can be const. They also drop the
 * writer's result, so a caller learns of a failed write only by reading the value back.
 */
#include "settings/settings_store.h"

#include "settings/processors.h"

namespace settings {
namespace {
constexpr const char* kSetup = "Setup";
constexpr const char* kProFiles = "ProFiles";
constexpr const char* kLastClick = "LastClick";
constexpr const char* kLinks = "Links";
// Every key of Se001.ini this store reads or writes, named once: the
// reader and the writer of a setting use the same entry.
struct Key {
  // Plain pointers to string literals, so the entries below can be compile-time constants with no
  // start-up order to mind.
  const char* section;
  const char* name;
};
constexpr Key kOutputDIR{kSetup, "OutputDIR"};
constexpr Key kDate{kSetup, "Date"};
constexpr Key kDateCount{kSetup, "Date_count"};
constexpr Key kMergeTip{kSetup, "Merge_Tip"};
constexpr Key kLoadDVDTip{kSetup, "LoadDVDTip"};
constexpr Key kSoundFile{kSetup, "SoundFile"};
constexpr Key kBatchCount{kSetup, "BatchCount"};
constexpr Key kThreadMode{kSetup, "ThreadMode"};
constexpr Key kSound{kSetup, "Sound"};
constexpr Key kUpdata{kSetup, "Updata"};
constexpr Key kAutoupdata{kSetup, "Autoupdata"};
constexpr Key kCpuCore{kSetup, "CpuCore"};
constexpr Key kDownloadThread{kSetup, "Download_Thread"};
constexpr Key kKeepSourceDate{kSetup, "KeepSourceDate"};
constexpr Key kDefaultProfile{kProFiles, "Default"};
// Only the front part of a key name: Recent and SetRecent append the place number to it.
constexpr Key kRecentPrefix{kProFiles, "Recent_"};
constexpr Key kRoot{kLastClick, "Root"};
constexpr Key kSubitem{kLastClick, "Subitem"};
}  // namespace

SettingsStore::SettingsStore() : SettingsStore(Folders()) {}

SettingsStore::SettingsStore(const std::string& program_folder)
    : SettingsStore(InsideProgramFolder(program_folder)) {}

// Both other constructors end here. The path for ini_ is taken from folders_, not from the
// moved-from parameter, so folders_ must stay declared before ini_ in the class.
SettingsStore::SettingsStore(UserFolders folders)
    : folders_(std::move(folders)), ini_(folders_.SettingsFile()) {}

std::string SettingsStore::DefaultOutputDir() const { return folders_.DefaultOutput(); }

std::string SettingsStore::OutputDIR() const {
  std::string v = ini_.ReadText(kOutputDIR.section, kOutputDIR.name, "");
  // An empty value counts as unset, so storing an empty text brings the default folder back. The
  // default is worked out at each call and is not written to the file.
  return v.empty() ? DefaultOutputDir() : v;
}
void SettingsStore::SetOutputDIR(const std::string& v) const {
  ini_.WriteText(kOutputDIR.section, kOutputDIR.name, v);
}

std::string SettingsStore::Date() const { return ini_.ReadText(kDate.section, kDate.name, "2010-02-02"); }
void SettingsStore::SetDate(const std::string& v) const { ini_.WriteText(kDate.section, kDate.name, v); }
int SettingsStore::DateCount() const { return ini_.ReadInteger(kDateCount.section, kDateCount.name, 0); }
void SettingsStore::SetDateCount(int v) const { ini_.WriteInteger(kDateCount.section, kDateCount.name, v); }
// Kept as text, unlike LoadDVDTip, so callers compare strings; a missing key reads as "0".
std::string SettingsStore::MergeTip() const { return ini_.ReadText(kMergeTip.section, kMergeTip.name, "0"); }
void SettingsStore::SetMergeTip(const std::string& v) const {
  ini_.WriteText(kMergeTip.section, kMergeTip.name, v);
}
bool SettingsStore::LoadDVDTip() const { return ini_.ReadBool(kLoadDVDTip.section, kLoadDVDTip.name, true); }
void SettingsStore::SetLoadDVDTip(bool v) const { ini_.WriteBool(kLoadDVDTip.section, kLoadDVDTip.name, v); }
std::string SettingsStore::SoundFile() const {
  // The default is joined without a separator, so it relies on the Program folder ending in a
  // slash.
  return ini_.ReadText(kSoundFile.section, kSoundFile.name, folders_.Program + "Complete.wav");
}
void SettingsStore::SetSoundFile(const std::string& v) const {
  ini_.WriteText(kSoundFile.section, kSoundFile.name, v);
}
int SettingsStore::BatchCount() const { return ini_.ReadInteger(kBatchCount.section, kBatchCount.name, 0); }
void SettingsStore::SetBatchCount(int v) const {
  ini_.WriteInteger(kBatchCount.section, kBatchCount.name, v);
}
int SettingsStore::ThreadMode() const { return ini_.ReadInteger(kThreadMode.section, kThreadMode.name, 3); }
void SettingsStore::SetThreadMode(int v) const {
  ini_.WriteInteger(kThreadMode.section, kThreadMode.name, v);
}
bool SettingsStore::Sound() const { return ini_.ReadBool(kSound.section, kSound.name, true); }
void SettingsStore::SetSound(bool v) const { ini_.WriteBool(kSound.section, kSound.name, v); }
bool SettingsStore::Updata() const { return ini_.ReadBool(kUpdata.section, kUpdata.name, true); }
void SettingsStore::SetUpdata(bool v) const { ini_.WriteBool(kUpdata.section, kUpdata.name, v); }
int SettingsStore::Autoupdata() const { return ini_.ReadInteger(kAutoupdata.section, kAutoupdata.name, 1); }
void SettingsStore::SetAutoupdata(int v) const {
  ini_.WriteInteger(kAutoupdata.section, kAutoupdata.name, v);
}

int SettingsStore::CpuCore() const {
  // With 4 usable processors the default is 3, and with a single one it is 0, so callers must cope
  // with 0. A stored number is returned as it is, with no check against the processors present
  // now.
  return ini_.ReadInteger(kCpuCore.section, kCpuCore.name, ProcessorCount() - 1);
}
void SettingsStore::SetCpuCore(int v) const { ini_.WriteInteger(kCpuCore.section, kCpuCore.name, v); }
int SettingsStore::DownloadThread() const {
  return ini_.ReadInteger(kDownloadThread.section, kDownloadThread.name, 4);
}
void SettingsStore::SetDownloadThread(int v) const {
  ini_.WriteInteger(kDownloadThread.section, kDownloadThread.name, v);
}
bool SettingsStore::KeepSourceDate() const {
  return ini_.ReadBool(kKeepSourceDate.section, kKeepSourceDate.name, false);
}
void SettingsStore::SetKeepSourceDate(bool v) const {
  ini_.WriteBool(kKeepSourceDate.section, kKeepSourceDate.name, v);
}

int SettingsStore::DefaultProfile() const {
  return ini_.ReadInteger(kDefaultProfile.section, kDefaultProfile.name, 0);
}
void SettingsStore::SetDefaultProfile(int v) const {
  ini_.WriteInteger(kDefaultProfile.section, kDefaultProfile.name, v);
}

int SettingsStore::Recent(int n) const {
  // Place 3 is read from the key "Recent_3". The number n is not checked here, so keeping it
  // within 1 to kRecentCount is up to the caller. The default is -1 because 0 is a usable profile
  // number, the one DefaultProfile falls back to.
  return ini_.ReadInteger(kRecentPrefix.section, kRecentPrefix.name + std::to_string(n), -1);
}
void SettingsStore::SetRecent(int n, int profile) const {
  ini_.WriteInteger(kRecentPrefix.section, kRecentPrefix.name + std::to_string(n), profile);
}

void SettingsStore::SetLastClick(const std::string& root, int subitem) const {
  // Two separate writes, each replacing the file by itself, so the pair is not atomic: if the
  // second fails, the new root stands beside the old subitem.
  ini_.WriteText(kRoot.section, kRoot.name, root);
  ini_.WriteInteger(kSubitem.section, kSubitem.name, subitem);
}

// The key comes from the caller, normally one of the names in the links namespace, so these keys
// have no entry in the table above. The store only reads this section; a missing key gives the
// same empty text as an empty value.
std::string SettingsStore::Link(const std::string& key) const { return ini_.ReadText(kLinks, key, ""); }

}  // namespace settings
