#include "maintenance/update_install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "update_fixture.h"

using namespace updatetest;
using State = UpdateDownload::State;

namespace {

// Runs the folder's upgrader as the program hands over to it.
int RunUpgrader(const Update& u, const std::string& options = "") {
  int status = -1;
  testsupport::RunCommand("'" + u.folder + "upgrade' 0 " + options + " 2>&1", &status);
  return status;
}

std::string WaitForStart(const Update& u) {
  const fs::path started = u.installed_dir.path() / "started";
  for (int i = 0; i < 1000 && FileBytes(started.string()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string v = FileBytes(started.string());
  return v.empty() ? v : v.substr(0, v.size() - 1);
}

}  // namespace

TEST(Upgrader, ASignedUpdateReplacesTheProgramAndItStartsAsTheNewVersion) {
  Update u;
  fs::permissions(u.installed_dir.path() / "format.dat", fs::perms(0600));
  ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
  EXPECT_EQ(u.Version(), "1.0") << "the download changes no live file";
  EXPECT_EQ(RunUpgrader(u), 0);
  EXPECT_EQ(WaitForStart(u), "1.1");
  EXPECT_EQ(u.Version(), "1.1");
  EXPECT_TRUE(u.Clean());
  // A replaced file keeps its mode; a new one takes the release's.
  EXPECT_EQ(Mode(u.installed_dir.path() / "quintara"), 0755u);
  EXPECT_EQ(Mode(u.installed_dir.path() / "upgrade"), 0755u);
  EXPECT_EQ(Mode(u.installed_dir.path() / "format.dat"), 0600u);
  EXPECT_EQ(Mode(u.installed_dir.path() / "Data" / "added.dat"), 0644u);
  // The installed version is the update's, and it is not offered again.
  EXPECT_EQ(InstalledVersion(u.folder), "1.1");
  EXPECT_EQ(CheckManifest(u.Source(), ReadVersionNumber(InstalledVersion(u.folder))).Status,
            UpdateCheckStatus::kNotNewer);
  EXPECT_FALSE(TakeUpdateFailureNote(u.folder));
}

TEST(Upgrader, ACrashAtAnyStepLeavesAProgramThatStartsAllOldOrAllNew) {
  // Four files replaced (kept aside, then renamed over) and one added, then the commit.
  const int steps = 4 * 2 + 1 + 1;
  for (int stop = 1; stop <= steps + 1; ++stop) {
    Update u;
    ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
    pid_t child = fork();
    if (child == 0) {
      InstallStagedUpdate(u.folder, u.kit.Key(), stop);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const bool cut = stop <= steps;
    EXPECT_EQ(WEXITSTATUS(status), cut ? 9 : 0) << "stop " << stop;
    // The program, started by its path, always runs: as the old version
    // while the update was not committed, as the new one after. Every other
    // time the upgrader is started again instead: it puts the old files back
    // itself and starts the program.
    const std::string want = stop < steps || !cut ? (cut ? "1.0" : "1.1") : "1.1";
    if (stop % 2 == 0 && cut && want == "1.0") {
      fs::remove(u.installed_dir.path() / "started");
      EXPECT_NE(RunUpgrader(u), 0) << "stop " << stop;
      EXPECT_EQ(WaitForStart(u), want) << "stop " << stop;
    } else {
      EXPECT_EQ(u.StartProgram(), want) << "stop " << stop;
    }
    EXPECT_EQ(u.Version(), want) << "stop " << stop;
    EXPECT_TRUE(u.Clean()) << "stop " << stop;
    EXPECT_EQ(TakeUpdateFailureNote(u.folder).has_value(), want == "1.0") << "stop " << stop;
  }
}

TEST(Upgrader, AProgramStartedDuringTheInstallWaitsForItInsteadOfUndoingIt) {
  Update u;
  ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
  pid_t child = fork();
  if (child == 0) {
    InstallStagedUpdate(u.folder, u.kit.Key(), -1, 40);
    _exit(0);
  }
  // Well inside the install: some files are new, some old.
  for (int i = 0; i < 400 && !fs::exists(u.installed_dir.path() / "Update.journal"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(u.StartProgram(), "1.1");
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_EQ(u.Version(), "1.1");
  EXPECT_TRUE(u.Clean());
  EXPECT_FALSE(TakeUpdateFailureNote(u.folder));
}

// The upgrader waits for the program it replaces to end. A program the user
// starts in that while waits for the install and then starts as the new
// version, instead of taking the staged files for leftovers.
TEST(Upgrader, AProgramStartedWhileTheUpgraderWaitsGetsTheUpdate) {
  Update u;
  ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
  pid_t old_program = fork();
  if (old_program == 0) {
    pause();
    _exit(0);
  }
  pid_t upgrader = fork();
  if (upgrader == 0) {
    const std::string path = u.folder + "upgrade", pid = std::to_string(old_program);
    execl(path.c_str(), path.c_str(), pid.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Whatever fails, neither child outlives the test (the upgrader would wait
  // ten minutes for the other).
  struct Reap {
    pid_t& pid;
    ~Reap() {
      if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    }
  } reap_old{old_program}, reap_upgrader{upgrader};
  // Until the upgrader holds the lock.
  const std::string lock_path = (u.installed_dir.path() / "Update.lock").string();
  bool held = false;
  for (int i = 0; i < 1000 && !held; ++i) {
    const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) close(fd);
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(held);
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(old_program, SIGKILL);
    waitpid(old_program, nullptr, 0);
    old_program = -1;
  });
  EXPECT_EQ(u.StartProgram(), "1.1");
  ending.join();
  int status = -1;
  waitpid(upgrader, &status, 0);
  upgrader = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(u.Version(), "1.1");
  EXPECT_TRUE(u.Clean());
  EXPECT_FALSE(TakeUpdateFailureNote(u.folder));
}

TEST(Upgrader, AnUpdateThatCannotBeInstalledLeavesTheOldProgramAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(Update&)> spoil;  // after the download, before the upgrader
    const char* reason;
  } cases[] = {
      {"a staged file changed",
       [](Update& u) { WriteBytes(StagedPathFor(u.folder, u.folder + "format.dat"), "catalogue 1.X"); },
       "format.dat is not the publisher's file"},
      {"the staged release changed", [](Update& u) { WriteBytes(StagedReleasePath(u.folder), "{}"); },
       "not signed by the publisher"},
      {"a program that would not run",
       [](Update& u) { fs::permissions(u.installed_dir.path() / "quintara", fs::perms(0644)); },
       "quintara would not be executable"},
      {"a full disk at the journal",
       [](Update& u) { fs::create_symlink("/dev/full", u.installed_dir.path() / "Update.journal"); },
       "the disk is full"},
  };
  for (const Case& c : cases) {
    Update u;
    ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
    c.spoil(u);
    InstallOutcome outcome = InstallStagedUpdate(u.folder, u.kit.Key());
    EXPECT_EQ(outcome.Result, InstallResult::kRefused) << c.what;
    EXPECT_NE(outcome.Reason.find(c.reason), std::string::npos) << c.what << ": " << outcome.Reason;
    EXPECT_FALSE(fs::exists(u.installed_dir.path() / "Update.journal") ||
                 fs::is_symlink(u.installed_dir.path() / "Update.journal"))
        << c.what << ": no journal is left";
    if (std::string(c.what) != "a program that would not run") {
      EXPECT_EQ(u.Version(), "1.0") << c.what;
    }
    EXPECT_TRUE(u.Clean()) << c.what;
  }

  // The upgrader leaves the reason for the restarted program to tell.
  Update u;
  ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
  WriteBytes(StagedPathFor(u.folder, u.folder + "format.dat"), "catalogue 1.X");
  EXPECT_NE(RunUpgrader(u), 0);
  EXPECT_EQ(WaitForStart(u), "1.0");
  std::optional<std::string> note = TakeUpdateFailureNote(u.folder);
  ASSERT_TRUE(note);
  EXPECT_NE(note->find("format.dat"), std::string::npos) << *note;
  EXPECT_FALSE(TakeUpdateFailureNote(u.folder)) << "the note is told once";
}

TEST(Upgrader, RandomKillsAlwaysLeaveAProgramThatStartsAllOldOrAllNew) {
  // Each change waits a little, so that a good share of the kills land
  // between the first change and the commit.
  const char* kPause = "15";
  auto launch = [&](const Update& u) {
    pid_t child = fork();
    if (child == 0) {
      const std::string upgrader = u.folder + "upgrade";
      ::execl(upgrader.c_str(), upgrader.c_str(), "0", "--pause-ms", kPause, static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  };
  // How long a whole run takes, checks and program start included.
  int whole_ms = 0;
  {
    Update u;
    ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = launch(u);
    int status = -1;
    waitpid(child, &status, 0);
    whole_ms =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
    ASSERT_EQ(u.Version(), "1.1");
  }
  std::random_device device;
  const unsigned seed = device();
  std::mt19937 random(seed);
  std::map<std::string, int> landed;  // where the kill found the upgrader
  std::map<std::string, int> started_as;
  for (int round = 0; round < 25; ++round) {
    Update u;
    ASSERT_EQ(u.Stage(), State::kDone) << u.reason;
    const int kill_after_ms = std::uniform_int_distribution<int>(0, whole_ms)(random);
    pid_t child = launch(u);
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms));
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // How far it had come: the files already the new version's.
    int in_place = 0;
    for (const char* f : {"quintara", "upgrade", "format.dat", "Data/added.dat", "version.txt"})
      in_place +=
          FileBytes((u.installed_dir.path() / f).string()) == FileBytes((u.new_dir.path() / f).string());
    const std::string where = fs::exists(u.installed_dir.path() / "Update.journal") ? "during the install"
                              : in_place == 5                                       ? "after the commit"
                                                                                    : "before the install";
    ++landed[where];
    const std::string started = u.StartProgram();
    EXPECT_TRUE(started == "1.0" || started == "1.1") << "round " << round << " seed " << seed;
    EXPECT_EQ(u.Version(), started) << "round " << round << " seed " << seed;
    EXPECT_TRUE(u.Clean()) << "round " << round;
    ++started_as[started];
    std::printf("kill after %3d ms (%s, %d of 5 files new): started as %s\n", kill_after_ms, where.c_str(),
                in_place, started.c_str());
  }
  std::printf("25 kills in 0..%d ms (seed %u):", whole_ms, seed);
  for (const auto& [where, n] : landed) std::printf(" %d %s;", n, where.c_str());
  for (const auto& [version, n] : started_as) std::printf(" %d started as %s;", n, version.c_str());
  std::printf("\n");
}
