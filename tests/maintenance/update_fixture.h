#pragma once
// An installed program folder at version 1.0 and a publisher with release
// 1.1 of it on the loopback address, both made as the real ones are: the
// programs are copies of a stand-in that starts as the program does, the
// release is signed by the release tool.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "maintenance/update_check.h"
#include "maintenance/update_download.h"
#include "maintenance/update_install.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"
#include "support/release_kit.h"

namespace updatetest {

namespace fs = std::filesystem;
using namespace maintenance;
using testsupport::FileBytes;
using testsupport::WriteBytes;

inline std::string StandIn(const std::string& version) {
  return FileBytes(QUINTARA_STAND_IN) + "\nQVERSION=" + version + "\n";
}

inline void Put(const fs::path& p, const std::string& bytes, fs::perms mode) {
  WriteBytes(p, bytes);
  fs::permissions(p, mode);
}

inline unsigned Mode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

constexpr fs::perms kExecutable = fs::perms(0755);
constexpr fs::perms kPlain = fs::perms(0644);

// A program folder as the given version has it.
inline void FillProgram(const fs::path& dir, const std::string& version) {
  Put(dir / "quintara", StandIn(version), kExecutable);
  // Bytes after the end of an executable change nothing in how it runs.
  Put(dir / "upgrade", FileBytes((testsupport::ProgramDir() / "upgrade").string()) + "\n" + version + "\n",
      kExecutable);
  Put(dir / "format.dat", "catalogue " + version, kPlain);
  if (version != "1.0") Put(dir / "Data" / "added.dat", "overlay " + version, kPlain);
  Put(dir / "version.txt", version + "\n", kPlain);
}

struct Update {
  testsupport::ReleaseKit kit;
  testsupport::LoopbackServer server;
  testsupport::TempDir installed_dir, new_dir;
  std::string folder = installed_dir.path().string() + "/";
  fs::path release;

  Update() {
    FillProgram(installed_dir.path(), "1.0");
    FillProgram(new_dir.path(), "1.1");
    release = kit.Make(new_dir.path(), "1.1");
    testsupport::ReleaseKit::Serve(server, release);
    WriteBytes(installed_dir.path() / "Se001.ini",
               "[Links]\nUpdateHost=" + server.Endpoint() + "\nPublisherKey=" + kit.Key() + "\n");
  }
  UpdateSource Source() const { return {server.Endpoint(), kit.Key(), ""}; }

  // "1.0" or "1.1" when every file is that version's, else "mixed".
  std::string Version() const {
    const fs::path d = installed_dir.path();
    auto is = [&](const std::string& v) {
      return FileBytes((d / "quintara").string()) == StandIn(v) &&
             FileBytes((d / "upgrade").string()).ends_with("\n" + v + "\n") &&
             FileBytes((d / "format.dat").string()) == "catalogue " + v &&
             FileBytes((d / "version.txt").string()) == v + "\n" &&
             (v == "1.0" ? !fs::exists(d / "Data" / "added.dat")
                         : FileBytes((d / "Data" / "added.dat").string()) == "overlay " + v);
    };
    return is("1.0") ? "1.0" : is("1.1") ? "1.1" : "mixed";
  }
  // Nothing of an update is left behind.
  bool Clean() const {
    for (const auto& e : fs::recursive_directory_iterator(installed_dir.path()))
      if (e.path().extension() == ".old") return false;
    return !fs::exists(StagingFolder(folder)) && !fs::exists(UpdateDatPath(folder)) &&
           !fs::exists(StagedReleasePath(folder)) && !fs::exists(installed_dir.path() / "Update.journal");
  }

  // Checks, downloads and hands over as the program does; the last state.
  UpdateDownload::State Stage() {
    UpdateCheckResult check = CheckManifest(Source(), 1.0);
    EXPECT_EQ(check.Status, UpdateCheckStatus::kNewer) << check.Reason;
    UpdateDownload download(folder, Source(), check);
    download.Start();
    UpdateDownload::State s = UpdateDownload::State::kRunning;
    for (int i = 0; i < 3000 && s == UpdateDownload::State::kRunning; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      s = download.Read().Now;
    }
    reason = download.Read().Reason;
    if (s == UpdateDownload::State::kDone) {
      EXPECT_TRUE(WriteUpdateDat(folder, download.Targets()));
    }
    return s;
  }
  std::string reason;  // of the last Stage

  // Starts the program by its path, as a user would, and waits for it:
  // the version it started as, "" when it did not start.
  std::string StartProgram() const {
    fs::remove(installed_dir.path() / "started");
    int status = -1;
    testsupport::RunCommand("'" + folder + "quintara' 2>&1", &status);
    if (status != 0) return "";
    std::string v = FileBytes((installed_dir.path() / "started").string());
    return v.empty() ? v : v.substr(0, v.size() - 1);
  }
};

}  // namespace updatetest
