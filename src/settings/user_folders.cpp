#include "settings/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "settings/program_folder.h"

namespace fs = std::filesystem;

namespace settings {
namespace {

constexpr const char* kOwnFolder = "Quintara/";

// An environment variable that holds an absolute path; the base-directory
// rules call a relative one invalid, and Qt 6.4 would take it as it is.
std::string AbsoluteVariable(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = AbsoluteVariable("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home = pw->pw_dir;
  }
  return home.empty() ? std::string("/") : home;
}

std::string BaseFolder(const char* variable, const std::string& home, const char* fallback) {
  std::string v = AbsoluteVariable(variable);
  return WithSlash(v.empty() ? home + fallback : v);
}

// The user's download or videos folder. Qt reads it from user-dirs.dirs in
// the configuration folder; it is asked only where it finds the same home and
// configuration folder as we do.
std::string UserDirectory(QStandardPaths::StandardLocation location, const std::string& home,
                          const char* fallback) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const bool qt_agrees = AbsoluteVariable("HOME") == home && (!config || !config[0] || config[0] == '/');
  if (qt_agrees) {
    std::string dir = QStandardPaths::writableLocation(location).toStdString();
    if (!dir.empty() && dir[0] == '/' && WithSlash(dir) != WithSlash(home)) return WithSlash(dir);
  }
  return WithSlash(home + fallback);
}

}  // namespace

std::string UserFolders::DefaultOutput() const {
  if (Installed) return Output;
  std::error_code ec;
  std::string out = Program + "OutputVideo/";
  return fs::is_directory(out, ec) ? out : Program;
}

UserFolders InsideProgramFolder(const std::string& program_folder) {
  UserFolders f;
  f.Program = WithSlash(program_folder);
  f.Config = f.Work = f.Program;
  f.Download = f.Program + "Download_Video/";
  f.Output = f.Program + "OutputVideo/";
  return f;
}

UserFolders InUserHome(const std::string& program_folder) {
  const std::string home = HomeFolder();
  UserFolders f;
  f.Program = WithSlash(program_folder);
  f.Installed = true;
  f.Config = BaseFolder("XDG_CONFIG_HOME", home, "/.config") + kOwnFolder;
  f.Work = BaseFolder("XDG_CACHE_HOME", home, "/.cache") + kOwnFolder;
  f.Download = UserDirectory(QStandardPaths::DownloadLocation, home, "/Downloads") + kOwnFolder;
  f.Output = UserDirectory(QStandardPaths::MoviesLocation, home, "/Videos") + kOwnFolder;
  return f;
}

bool ProgramFolderIsTheUsers(const std::string& program_folder) {
  std::error_code ec;
  if (fs::exists(WithSlash(program_folder) + kPackageMark, ec)) return false;
  return ::access(program_folder.c_str(), W_OK) == 0;
}

UserFolders ChooseUserFolders(const std::string& program_folder) {
  if (ProgramFolderIsTheUsers(program_folder)) return InsideProgramFolder(program_folder);
  UserFolders f = InUserHome(program_folder);
  // Failures show later, where a file is written and the user is told.
  std::error_code ec;
  for (const std::string& dir : {f.Config, f.Work, f.Output}) fs::create_directories(dir, ec);
  return f;
}

UserFolders Folders() {
  static std::mutex mutex;
  static UserFolders chosen;
  const std::string program = ProgramFolder();
  std::lock_guard<std::mutex> lock(mutex);
  if (chosen.Program != program) chosen = ChooseUserFolders(program);
  return chosen;
}

}  // namespace settings
