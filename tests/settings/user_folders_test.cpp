/*
 * Checks which folders the settings code picks for configuration, cache, downloads and output,
 * depending on a package mark in the program folder, on that folder's permissions and on HOME and
 * the XDG variables. Each test gets a fresh scratch folder with a program folder and a home in it,
 * prepares these inputs, calls the real selection code and compares its answer, in places also
 * what appeared on disk. The environment and the chosen program folder belong to the whole
 * process, so tests that change them put them back or clear them before the scratch folder is
 * deleted.
 */
#include "settings/user_folders.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "settings/program_folder.h"
#include "settings/settings_store.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using settings::UserFolders;

namespace {

// Sets (or, for nullopt, removes) environment variables for its lifetime.
class EnvScope {
 public:
  // Saves and sets one variable at a time. The old value is copied into a string first, because
  // setenv and unsetenv may invalidate the pointer that getenv returned.
  explicit EnvScope(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(name, value);
    }
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) Set(name, value);
  }

 private:
  // An empty string sets the variable to nothing, while nullopt removes it. The cases below need
  // both, as an empty XDG variable has to act like a missing one.
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // Values from before the scope; nullopt marks a variable that did not exist, so the destructor
  // removes it instead of leaving it empty.
  std::map<std::string, std::optional<std::string>> saved_;
};

// Everything below one scratch folder: a program folder and a home.
struct FolderChoice : testing::Test {
  // Must stay the first member: the initialisers of the two paths below read it.
  testsupport::TempDir dir;
  // Ends in a slash because file names are appended to it directly, while the home has none and
  // its users add one.
  std::string program = dir.path().string() + "/program/";
  std::string home = dir.path().string() + "/home";
  void SetUp() override {
    fs::create_directories(program + "OutputVideo");
    fs::create_directories(home);
  }
  // Every file below the program folder.
  std::vector<std::string> ProgramFiles() const {
    // Folders are listed as well as files, so even a new empty folder changes the result.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(program)) out.push_back(e.path().string());
    return out;
  }
};

TEST_F(FolderChoice, EachEnvironmentGivesItsFolders) {
  const std::string h = home;
  struct Case {
    const char* name;
    bool package;  // the program folder carries the package's mark
    std::map<std::string, std::optional<std::string>> env;
    const char* user_dirs;  // text of $config/user-dirs.dirs, or null
    // Filled in the order Program, Installed, Config, Work, Download, Output.
    UserFolders expected;
  } cases[] = {
      {"a folder of the user's keeps everything inside",
       false,
       {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/cfg"}},
       nullptr,
       {program, false, program, program, program + "Download_Video/", program + "OutputVideo/"}},
      {"an installed copy, no base-directory variables",
       true,
       {{"HOME", h}, {"XDG_CONFIG_HOME", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt}},
       nullptr,
       {program, true, h + "/.config/Quintara/", h + "/.cache/Quintara/", h + "/Downloads/Quintara/",
        h + "/Videos/Quintara/"}},
      {"an installed copy, empty variables count as missing",
       true,
       {{"HOME", h}, {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}},
       nullptr,
       {program, true, h + "/.config/Quintara/", h + "/.cache/Quintara/", h + "/Downloads/Quintara/",
        h + "/Videos/Quintara/"}},
      {"an installed copy, absolute variables and user-dirs.dirs",
       true,
       {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/cfg"}, {"XDG_CACHE_HOME", h + "/cache/"}},
       "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Films\"\n",
       {program, true, h + "/cfg/Quintara/", h + "/cache/Quintara/", h + "/Telechargements/Quintara/",
        h + "/Films/Quintara/"}},
      {"an installed copy, a relative XDG_CONFIG_HOME is ignored",
       true,
       {{"HOME", h}, {"XDG_CONFIG_HOME", "relative/cfg"}, {"XDG_CACHE_HOME", "relative/cache"}},
       nullptr,
       {program, true, h + "/.config/Quintara/", h + "/.cache/Quintara/", h + "/Downloads/Quintara/",
        h + "/Videos/Quintara/"}},
      {"an installed copy, videos folder switched off ($HOME) falls back",
       true,
       {{"HOME", h}, {"XDG_CONFIG_HOME", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt}},
       "XDG_VIDEOS_DIR=\"$HOME\"\n",
       {program, true, h + "/.config/Quintara/", h + "/.cache/Quintara/", h + "/Downloads/Quintara/",
        h + "/Videos/Quintara/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one scratch folder, so the home is emptied and the mark removed each time.
    // Otherwise a user-dirs.dirs or a download folder from one case would change the next.
    fs::remove_all(home);
    fs::create_directories(home);
    fs::remove(program + settings::kPackageMark);
    // The temporary stream closes at the end of the statement, so the mark is on disk before the
    // folders are chosen.
    if (c.package) std::ofstream(program + settings::kPackageMark) << "dpkg\n";
    EnvScope env(c.env);
    if (c.user_dirs) {
      const char* config = std::getenv("XDG_CONFIG_HOME");
      // Follows the rule under test: only an absolute XDG_CONFIG_HOME counts. With h + "/cfg" the
      // file goes there; with the variable removed it goes to h + "/.config". The variable is read
      // after the scope above has set it for this case.
      const std::string folder = config && config[0] == '/' ? config : h + "/.config";
      fs::create_directories(folder);
      std::ofstream(folder + "/user-dirs.dirs") << c.user_dirs;
    }
    const UserFolders f = settings::ChooseUserFolders(program);
    EXPECT_EQ(f.Program, c.expected.Program);
    EXPECT_EQ(f.Installed, c.expected.Installed);
    EXPECT_EQ(f.Config, c.expected.Config);
    EXPECT_EQ(f.Work, c.expected.Work);
    EXPECT_EQ(f.Download, c.expected.Download);
    EXPECT_EQ(f.DefaultOutput(), c.expected.Output);
    // The relative variable created nothing below the current folder either.
    EXPECT_FALSE(fs::exists("relative"));
    if (f.Installed) {
      // The folders that must exist do; the download folder waits for a download.
      EXPECT_TRUE(fs::is_directory(f.Config));
      EXPECT_TRUE(fs::is_directory(f.Work));
      EXPECT_TRUE(fs::is_directory(f.Output));
      EXPECT_FALSE(fs::exists(f.Download));
    }
  }
}

TEST_F(FolderChoice, AnInstalledCopysSettingsAndProfilesLiveInTheUsersFolder) {
  std::ofstream(program + settings::kPackageMark) << "dpkg\n";
  EnvScope env({{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt}});
  // Taken after the mark was written, so the comparison at the end fails only for changes made by
  // choosing the folders or by using the store.
  const std::vector<std::string> before = ProgramFiles();
  settings::SettingsStore store(settings::ChooseUserFolders(program));
  EXPECT_EQ(store.OutputDIR(), home + "/Videos/Quintara/");
  EXPECT_EQ(store.SoundFile(), program + "Complete.wav");  // the program's own sound
  store.SetBatchCount(3);
  // A second store, built while the first still lives, reads the 3 back, so the setter itself must
  // have saved it rather than the destructor.
  EXPECT_EQ(settings::SettingsStore(settings::ChooseUserFolders(program)).BatchCount(), 3);
  EXPECT_TRUE(fs::exists(home + "/.config/Quintara/Se001.ini"));
  EXPECT_EQ(store.folders().UserProfilesFile(), home + "/.config/Quintara/User.ini");
  EXPECT_EQ(store.folders().TaskListFile(), home + "/.config/Quintara/TaskList.json");
  EXPECT_EQ(store.folders().CookieFile(), home + "/.config/Quintara/cookies.txt");
  EXPECT_EQ(store.folders().SubtitleFolder(), home + "/.cache/Quintara/Subtitle/");
  EXPECT_EQ(store.folders().MergeFolder(), home + "/.cache/Quintara/MergeVideo/");
  EXPECT_EQ(ProgramFiles(), before);
}

TEST_F(FolderChoice, AWritableCopyWithoutOutputVideoOutputsIntoItself) {
  // Works without remove_all because the folder is still empty.
  fs::remove(program + "OutputVideo");
  EnvScope env({{"HOME", home}});
  EXPECT_EQ(settings::SettingsStore(settings::ChooseUserFolders(program)).OutputDIR(), program);
  // A copy that is the user's own must leave the home alone, so not even a configuration folder
  // may appear there.
  EXPECT_TRUE(fs::is_empty(home));
}

// Runs `check` as the unprivileged user "nobody" when the test runs as root
// (which may write anywhere), else as the current user. Returns its answer.
bool AsUnprivilegedUser(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, since after setuid the process no longer has the right to change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(check() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Without this check a status of 2 would pass for a plain "false" and satisfy the cases that
  // expect one.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(FolderChoice, AFolderTheUserCannotWriteIsNotTheirs) {
  // The scratch folder is reachable by everyone; the program folder's own
  // mode decides.
  fs::permissions(dir.path(), fs::perms::all);
  // The modes are 777, 755, 555 and 777 with a mark. For 755 the answer depends on who runs the
  // test: the current user owns the folder, but under root the check runs as a user who does not.
  struct Case {
    fs::perms mode;
    bool mark;
    bool theirs;
  } cases[] = {
      {fs::perms::all, false, true},
      {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
           fs::perms::others_exec,
       false, geteuid() != 0 ? true : false},  // the owner writes; nobody does not
      {fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       false, false},
      {fs::perms::all, true, false},  // writable, but a package's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << int(c.mode) << (c.mark ? " marked" : ""));
    // Opened up before the mark is touched, because a mode of 555 left by the previous case would
    // stop an ordinary user from creating or removing files here. The mode under test is therefore
    // set last.
    fs::permissions(program, fs::perms::all);
    fs::remove(program + settings::kPackageMark);
    if (c.mark) std::ofstream(program + settings::kPackageMark) << "dpkg\n";
    fs::permissions(program, c.mode);
    EXPECT_EQ(AsUnprivilegedUser([&] { return settings::ProgramFolderIsTheUsers(program); }), c.theirs);
  }
  // Whatever mode the last case left, the folder must be writable again so that the scratch folder
  // can be deleted.
  fs::permissions(program, fs::perms::all);
}

// Switches the process-wide program folder from a plain copy to a marked one and asks again each
// time, which shows that the first choice is not kept for the second folder.
TEST_F(FolderChoice, TheRunningProgramsChoiceFollowsItsProgramFolder) {
  EnvScope env({{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}});
  settings::SetProgramFolder(program);
  EXPECT_FALSE(settings::Folders().Installed);
  EXPECT_EQ(settings::SettingsStore().ini().path(), program + "Se001.ini");
  const std::string installed = dir.path().string() + "/installed/";
  fs::create_directories(installed);
  std::ofstream(installed + settings::kPackageMark) << "dpkg\n";
  settings::SetProgramFolder(installed);
  EXPECT_TRUE(settings::Folders().Installed);
  EXPECT_EQ(settings::SettingsStore().ini().path(), home + "/.config/Quintara/Se001.ini");
  // Cleared so that later tests in this process do not keep a path into the deleted scratch
  // folder.
  settings::SetProgramFolder("");
}

}  // namespace
