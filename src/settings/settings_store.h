#pragma once
#include <string>

#include "settings/ini_file.h"
#include "settings/user_folders.h"

namespace settings {

// Se001.ini (in the program folder, or the user's settings folder for an
// installed copy): every section and key the program keeps, each named once
// here with its type and default. Reads and writes go to the file at the
// moment of use (see IniFile). Main thread only.
class SettingsStore {
 public:
  // The store of the running program: Folders().
  SettingsStore();
  // The store of a program folder the user writes, with everything in it.
  explicit SettingsStore(const std::string& program_folder);
  explicit SettingsStore(UserFolders folders);

  const IniFile& ini() const { return ini_; }
  const std::string& program_folder() const { return folders_.Program; }
  const UserFolders& folders() const { return folders_; }

  // [Setup]
  // UserFolders::DefaultOutput.
  std::string DefaultOutputDir() const;
  std::string OutputDIR() const;
  void SetOutputDIR(const std::string& v) const;
  std::string Date() const;
  void SetDate(const std::string& v) const;
  int DateCount() const;
  void SetDateCount(int v) const;
  std::string MergeTip() const;
  void SetMergeTip(const std::string& v) const;
  bool LoadDVDTip() const;
  void SetLoadDVDTip(bool v) const;
  std::string SoundFile() const;
  void SetSoundFile(const std::string& v) const;
  int BatchCount() const;
  void SetBatchCount(int v) const;
  int ThreadMode() const;
  void SetThreadMode(int v) const;
  bool Sound() const;
  void SetSound(bool v) const;
  bool Updata() const;
  void SetUpdata(bool v) const;
  int Autoupdata() const;
  void SetAutoupdata(int v) const;
  // Default: the number of processors - 1.
  int CpuCore() const;
  void SetCpuCore(int v) const;
  int DownloadThread() const;
  void SetDownloadThread(int v) const;
  // Finished outputs take their source's modification time. Default: off.
  bool KeepSourceDate() const;
  void SetKeepSourceDate(bool v) const;

  // [ProFiles]
  int DefaultProfile() const;
  void SetDefaultProfile(int v) const;
  static constexpr int kRecentCount = 16;
  // n in 1..16; -1 is an empty place.
  int Recent(int n) const;
  void SetRecent(int n, int profile) const;

  // [LastClick]
  void SetLastClick(const std::string& root, int subitem) const;

  // [Links]: the maker's addresses. An empty value means "not configured".
  std::string Link(const std::string& key) const;

 private:
  UserFolders folders_;
  IniFile ini_;
};

// Names of the [Links] keys.
namespace links {
inline constexpr const char* kProductPage = "ProductPage";
inline constexpr const char* kSupportEmail = "SupportEmail";
inline constexpr const char* kTwitterPage = "TwitterPage";
inline constexpr const char* kChangeLogPage = "ChangeLogPage";
inline constexpr const char* kNoUpdatePage = "NoUpdatePage";
inline constexpr const char* kFacebookPage = "FacebookPage";
inline constexpr const char* kUpdateHost = "UpdateHost";
inline constexpr const char* kPublisherKey = "PublisherKey";
inline constexpr const char* kYouTubeAnalysisService = "YouTubeAnalysisService";
inline constexpr const char* kSiteAnalysisService = "SiteAnalysisService";
// The web hosts of the five video sites the analysis services understand.
inline constexpr const char* kYouTubeHost = "YouTubeHost";
inline constexpr const char* kVimeoHost = "VimeoHost";
inline constexpr const char* kFacebookHost = "FacebookHost";
inline constexpr const char* kLiveLeakHost = "LiveLeakHost";
inline constexpr const char* kMetacafeHost = "MetacafeHost";
}  // namespace links

}  // namespace settings
