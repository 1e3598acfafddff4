// upgrade: installs a staged update once the program has ended, then starts
// the program again. Started by the program as `upgrade PID`.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "maintenance/update_install.h"
#include "settings/settings_store.h"

namespace {

std::string OwnFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : self.parent_path().string() + "/";
}

// False when the program is still running after ten minutes: nothing is
// replaced under a program that did not end.
bool WaitForExit(pid_t pid) {
  for (int i = 0; pid > 0 && i < 6000; ++i) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return pid <= 0;
}

void StartProgram(const std::string& folder) {
  std::string program = folder + "quintara";
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

}  // namespace

int main(int argc, char** argv) {
  pid_t pid = argc > 1 ? static_cast<pid_t>(std::atoi(argv[1])) : 0;
  int stop_after = -1, pause_ms = 0;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--stop-after") stop_after = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--pause-ms") pause_ms = std::atoi(argv[i + 1]);
  }

  std::string folder = OwnFolder();
  maintenance::InstallOutcome outcome;
  {
    // Held from here: a program started while the old one is still ending
    // waits for the install instead of taking the staged files for leftovers.
    maintenance::UpdateLock lock(folder);
    if (!WaitForExit(pid)) return 1;
    // An upgrader cut short before this one gets its old files back first.
    if (maintenance::RollBackInterruptedInstall(folder)) {
      std::fprintf(stderr, "upgrade: an interrupted update was rolled back\n");
      outcome.Result = maintenance::InstallResult::kRolledBack;
    } else {
      settings::SettingsStore store(folder);
      outcome = maintenance::InstallStagedUpdate(folder, store.Link(settings::links::kPublisherKey),
                                                 stop_after, pause_ms);
      if (outcome.Result == maintenance::InstallResult::kRefused ||
          outcome.Result == maintenance::InstallResult::kRolledBack) {
        std::fprintf(stderr, "upgrade: the update was not installed: %s\n", outcome.Reason.c_str());
        maintenance::WriteUpdateFailureNote(folder, outcome.Reason);
      }
    }
  }
  StartProgram(folder);
  return outcome.Result == maintenance::InstallResult::kInstalled ? 0 : 1;
}
