#include "settings/settings_store.h"

#include "settings/processors.h"

namespace settings {
namespace {
constexpr const char* kSetup = "Setup";
constexpr const char* kProFiles = "ProFiles";
constexpr const char* kLastClick = "LastClick";
constexpr const char* kLinks = "Links";
}  // namespace

SettingsStore::SettingsStore() : SettingsStore(Folders()) {}

SettingsStore::SettingsStore(const std::string& program_folder)
    : SettingsStore(InsideProgramFolder(program_folder)) {}

SettingsStore::SettingsStore(UserFolders folders)
    : folders_(std::move(folders)), ini_(folders_.SettingsFile()) {}

std::string SettingsStore::DefaultOutputDir() const { return folders_.DefaultOutput(); }

std::string SettingsStore::OutputDIR() const {
  std::string v = ini_.ReadText(kSetup, "OutputDIR", "");
  return v.empty() ? DefaultOutputDir() : v;
}
void SettingsStore::SetOutputDIR(const std::string& v) const { ini_.WriteText(kSetup, "OutputDIR", v); }

std::string SettingsStore::Date() const { return ini_.ReadText(kSetup, "Date", "2010-02-02"); }
void SettingsStore::SetDate(const std::string& v) const { ini_.WriteText(kSetup, "Date", v); }
int SettingsStore::DateCount() const { return ini_.ReadInteger(kSetup, "Date_count", 0); }
void SettingsStore::SetDateCount(int v) const { ini_.WriteInteger(kSetup, "Date_count", v); }
std::string SettingsStore::MergeTip() const { return ini_.ReadText(kSetup, "Merge_Tip", "0"); }
void SettingsStore::SetMergeTip(const std::string& v) const { ini_.WriteText(kSetup, "Merge_Tip", v); }
bool SettingsStore::LoadDVDTip() const { return ini_.ReadBool(kSetup, "LoadDVDTip", true); }
void SettingsStore::SetLoadDVDTip(bool v) const { ini_.WriteBool(kSetup, "LoadDVDTip", v); }
std::string SettingsStore::SoundFile() const {
  return ini_.ReadText(kSetup, "SoundFile", folders_.Program + "Complete.wav");
}
void SettingsStore::SetSoundFile(const std::string& v) const { ini_.WriteText(kSetup, "SoundFile", v); }
int SettingsStore::BatchCount() const { return ini_.ReadInteger(kSetup, "BatchCount", 0); }
void SettingsStore::SetBatchCount(int v) const { ini_.WriteInteger(kSetup, "BatchCount", v); }
int SettingsStore::ThreadMode() const { return ini_.ReadInteger(kSetup, "ThreadMode", 3); }
void SettingsStore::SetThreadMode(int v) const { ini_.WriteInteger(kSetup, "ThreadMode", v); }
bool SettingsStore::Sound() const { return ini_.ReadBool(kSetup, "Sound", true); }
void SettingsStore::SetSound(bool v) const { ini_.WriteBool(kSetup, "Sound", v); }
bool SettingsStore::Updata() const { return ini_.ReadBool(kSetup, "Updata", true); }
void SettingsStore::SetUpdata(bool v) const { ini_.WriteBool(kSetup, "Updata", v); }
int SettingsStore::Autoupdata() const { return ini_.ReadInteger(kSetup, "Autoupdata", 1); }
void SettingsStore::SetAutoupdata(int v) const { ini_.WriteInteger(kSetup, "Autoupdata", v); }

int SettingsStore::CpuCore() const { return ini_.ReadInteger(kSetup, "CpuCore", ProcessorCount() - 1); }
void SettingsStore::SetCpuCore(int v) const { ini_.WriteInteger(kSetup, "CpuCore", v); }
int SettingsStore::DownloadThread() const { return ini_.ReadInteger(kSetup, "Download_Thread", 4); }
void SettingsStore::SetDownloadThread(int v) const { ini_.WriteInteger(kSetup, "Download_Thread", v); }
bool SettingsStore::KeepSourceDate() const { return ini_.ReadBool(kSetup, "KeepSourceDate", false); }
void SettingsStore::SetKeepSourceDate(bool v) const { ini_.WriteBool(kSetup, "KeepSourceDate", v); }

int SettingsStore::DefaultProfile() const { return ini_.ReadInteger(kProFiles, "Default", 0); }
void SettingsStore::SetDefaultProfile(int v) const { ini_.WriteInteger(kProFiles, "Default", v); }

int SettingsStore::Recent(int n) const {
  return ini_.ReadInteger(kProFiles, "Recent_" + std::to_string(n), -1);
}
void SettingsStore::SetRecent(int n, int profile) const {
  ini_.WriteInteger(kProFiles, "Recent_" + std::to_string(n), profile);
}

void SettingsStore::SetLastClick(const std::string& root, int subitem) const {
  ini_.WriteText(kLastClick, "Root", root);
  ini_.WriteInteger(kLastClick, "Subitem", subitem);
}

std::string SettingsStore::Link(const std::string& key) const { return ini_.ReadText(kLinks, key, ""); }

}  // namespace settings
