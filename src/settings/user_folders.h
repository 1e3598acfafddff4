#pragma once
#include <string>

namespace settings {

// Where the program keeps what it writes. A program folder the user can
// write (a copy in the home folder, the build folder) holds everything, as
// it always has; an installed copy, whose folder belongs to the system,
// keeps the user's files in the user's base directories instead. Every
// folder ends in "/".
struct UserFolders {
  std::string Program;     // the executables and the data they read
  bool Installed = false;  // the program folder is not the user's: no self-update
  std::string Config;      // Se001.ini, User.ini, TaskList.json, cookies.txt
  std::string Work;        // Subtitle/, MergeVideo/ and the thumbnail VideoTemp.dat
  std::string Download;    // downloaded videos and their Download.ini
  std::string Output;      // the default output folder of an installed copy

  std::string SettingsFile() const { return Config + "Se001.ini"; }
  std::string UserProfilesFile() const { return Config + "User.ini"; }
  std::string TaskListFile() const { return Config + "TaskList.json"; }
  std::string CookieFile() const { return Config + "cookies.txt"; }
  std::string SubtitleFolder() const { return Work + "Subtitle/"; }
  std::string MergeFolder() const { return Work + "MergeVideo/"; }
  // An installed copy: Output. Otherwise the program folder's "OutputVideo/"
  // when that folder exists, else the program folder itself.
  std::string DefaultOutput() const;
};

// Inside a program folder of the user's: everything in it.
UserFolders InsideProgramFolder(const std::string& program_folder);

// An installed copy's folders, from the environment: $XDG_CONFIG_HOME/Quintara/
// and $XDG_CACHE_HOME/Quintara/ (an unset or relative variable counts as
// missing: ~/.config, ~/.cache), the user's download and videos folders
// (XDG_DOWNLOAD_DIR, XDG_VIDEOS_DIR) + "Quintara/".
UserFolders InUserHome(const std::string& program_folder);

// The file an installed copy's program folder carries, so that even a user
// who may write there (root) leaves it to the package manager.
inline constexpr const char* kPackageMark = "installed-by-package";

// Whether the running user may write into `program_folder` and it is not
// a package's.
bool ProgramFolderIsTheUsers(const std::string& program_folder);

// The choice between the two layouts for `program_folder`; for an installed
// copy it makes the folders that must exist (settings, work folders, the
// default output folder). Nothing is written into the program folder.
UserFolders ChooseUserFolders(const std::string& program_folder);

// The choice for ProgramFolder(), made at the first call and kept while
// ProgramFolder() stays the same. Any thread.
UserFolders Folders();

}  // namespace settings
